// The menu controller with its fields open to the tests; registered under the menu's class name
// so that the menu module's file starts it.
#pragma once

#include "cOvan_Menu.h"

class MenuProbe : public cOvan_Menu {
 public:
  using cOvan_Menu::cOvan_Menu;
  using cOvan_Menu::fMediaId;
  using cOvan_Menu::mActivityID;
  using cOvan_Menu::mActivityList;
  using cOvan_Menu::mChildID;
  using cOvan_Menu::mChildList;
  using cOvan_Menu::mConnect;
  using cOvan_Menu::mCurrForm;
  using cOvan_Menu::mDownloadList;
  using cOvan_Menu::mGameAccessData;
  using cOvan_Menu::mLevelN;
  using cOvan_Menu::mMaxBottom;
  using cOvan_Menu::mMediaLabel;
  using cOvan_Menu::mParentID;
  using cOvan_Menu::mResult;
  using cOvan_Menu::mRetryVideo;
  using cOvan_Menu::mStreaming;
  using cOvan_Menu::mToDownload;
  using cOvan_Menu::mToStream;
  using cOvan_Menu::mUnitN;
  using cOvan_Menu::mVideo;
  using cOvan_Menu::mVideoURL;
};
