// A request the service refuses: the error code and the message the player shows. Codes 17 and
// 20 make the player sign the parent out; every other code leaves the parent signed in.
#pragma once

#include <stdexcept>
#include <string>

class ServiceError : public std::runtime_error {
 public:
  enum Code {
    Malformed = 1,           // a field of the envelope is missing, repeated or not a number
    UnknownCommand = 2,      // "Command" names no command of the service
    WrongSignIn = 3,         // e-mail address or password wrong (the same for both)
    Throttled = 4,           // too many failed sign-ins for the account or the address
    InvalidData = 5,         // a command field is missing or its value is not valid
    ChildLimit = 6,          // the parent has 3 children already
    UnknownChild = 7,        // no such child of this parent
    UnreadablePassword = 8,  // an enciphered password field does not decipher to a digest
    Unavailable = 9,         // the service could not complete the request; try again later
    TokenMismatch = 17,      // the token does not match the account (password changed elsewhere)
    UnknownAccount = 20,     // no account with this parent identifier (unknown or removed)
  };

  ServiceError(Code vCode, const std::string& vMessage)
      : std::runtime_error(vMessage), mCode(vCode) {}
  Code code() const { return mCode; }

 private:
  Code mCode;
};
