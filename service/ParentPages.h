// The parents' pages under "/parents/": sign in with the account's e-mail address and password,
// each child's stars by level and unit, the last activities played and the last sync, and sign
// out. Plain HTML with one stylesheet and no script; every page escapes what it shows, every form
// carries a token checked in constant time, and a child's page is only its own parent's.
#pragma once

#include "CourseOutline.h"
#include "CourseService.h"
#include "DigestVault.h"
#include "HttpMessage.h"
#include "ParentSessions.h"
#include "Store.h"

#include <string>
#include <string_view>

class ParentPages {
 public:
  struct Config {
    CourseOutline outline;
    // The pages are reached over https (a proxy in front ends TLS): the cookies are Secure.
    bool secureCookies = false;
  };

  ParentPages(Config vConfig, CourseService& vService, Store& vStore, const DigestVault& vVault);

  // Whether a request path is one of the pages'.
  static bool owns(std::string_view vPath);
  // Reads the store: runs on a worker.
  HttpAnswer answer(const HttpRequest& vRequest, const std::string& vPath);

 private:
  struct Visit;

  HttpAnswer signInForm(const Visit& vVisit, int vStatus, const std::string& vMessage);
  HttpAnswer signIn(const Visit& vVisit);
  HttpAnswer signOut(const Visit& vVisit);
  HttpAnswer overview(const Visit& vVisit);
  HttpAnswer childPage(const Visit& vVisit, std::string_view vId);
  HttpAnswer notFound(const Visit& vVisit);

  // The page around a body, with the headers every page carries; vTitle and vBody are HTML,
  // escaped already.
  HttpAnswer page(int vStatus, const std::string& vTitle, const std::string& vBody,
                  const Visit& vVisit) const;
  HttpAnswer redirect(const std::string& vTo) const;
  std::string cookie(const std::string& vName, const std::string& vValue, bool vClear) const;
  // The sign-in form's token: the form cookie's random text, tagged with the service's key, so
  // that a cookie planted by another site cannot be matched.
  std::string formToken(const std::string& vFormCookie) const;

  Config mConfig;
  CourseService& mService;
  Store& mStore;
  const DigestVault& mVault;
  ParentSessions mSessions;
};
