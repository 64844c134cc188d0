// The byte helpers and the hexadecimal table that the digests are built from.
#include <gtest/gtest.h>

#include "cBase.h"

TEST(cBase, ByteHelpers) {
  EXPECT_EQ(cBase::B1(258), 1u);
  EXPECT_EQ(cBase::B3(0xAB000000u), 0xABu);
  EXPECT_EQ(cBase::W2(511), 0xFF0000u);
  EXPECT_EQ(cBase::W3(0x1FFu), 0xFF000000u);
  EXPECT_EQ(cBase::W0(0x1234u), 0x34u);
}

TEST(cBase, HexTable) {
  EXPECT_EQ(cBase::Hex[0], "00");
  EXPECT_EQ(cBase::Hex[10], "0a");
  EXPECT_EQ(cBase::Hex[255], "ff");
}
