// Mail delivery through an SMTP server on loopback, and a refused delivery, which is logged
// without the message.
#include "FakeSmtpServer.h"
#include "Mailer.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(MailerTest, MailGoesThroughSmtpWhenAServerIsSet) {
  FakeSmtpServer server(1);
  TempFolder folder;
  {
    Mailer mailer({server.url(), "", "", "ovan@example.org", folder.path() / "outbox"});
    mailer.send("ana@example.org", "Your new Ovan password", "Your temporary password is: abc");
    mailer.waitIdle();
  }
  // Waits for the server's thread, so the list is final. Had the mailer never connected, the list
  // would come back empty after the server's patience ran out and the count would fail.
  auto mails = server.mails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].from, "ovan@example.org");
  EXPECT_EQ(mails[0].to, "ana@example.org");
  for (const char* part : {"To: ana@example.org\r\n", "From: ovan@example.org\r\n",
                           "Subject: Your new Ovan password\r\n", "password is: abc"})
    EXPECT_NE(mails[0].message.find(part), std::string::npos) << part;
  // With a server set, the outbox folder must not even be created.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "outbox"));
}

TEST(MailerTest, ARefusedMailIsLoggedWithoutItsText) {
  FakeSmtpServer server(1, true);
  TempFolder folder;
  // The capture starts before the mailer exists and is read after its scope has closed, so it
  // holds all that the mailer logged.
  testing::internal::CaptureStderr();
  {
    Mailer mailer({server.url(), "", "", "ovan@example.org", folder.path() / "outbox"});
    mailer.send("bo@example.org", "Your new Ovan password", "Your temporary password is: xyz");
    mailer.waitIdle();
  }
  std::string log = testing::internal::GetCapturedStderr();
  // The refusal answers RCPT, and the server keeps a mail only after DATA.
  EXPECT_TRUE(server.mails().empty());
  EXPECT_NE(log.find("a mail could not be delivered"), std::string::npos) << log;
  // Neither the temporary password nor the recipient may reach the log.
  EXPECT_EQ(log.find("xyz"), std::string::npos) << log;
  EXPECT_EQ(log.find("bo@example.org"), std::string::npos) << log;
}

}  // namespace
