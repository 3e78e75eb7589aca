/*
 * Checks the conversion between GUIDs and their braced text, and the lookup of program ids through
 * the registry. CLSIDFromString accepts both forms, IIDFromString the braced one only. The
 * registry test resets the shared registry before and after itself, so no keys leak into other
 * tests.
 */
#include "platform/com/guid.h"

#include <gtest/gtest.h>

#include "platform/com/registry.h"
#include "platform/testsupport/com_seam.h"

namespace {

constexpr GUID kFilmStrip = MakeOleGuid(0x00028900);

TEST(Guid, FormatsAndParsesTheBracedForm) {
  char text[GUID_STRING_LENGTH + 1];
  // The result counts the terminating zero, hence one more than the text length.
  ASSERT_EQ(StringFromGUID2(kFilmStrip, text, sizeof text), GUID_STRING_LENGTH + 1);
  EXPECT_STREQ(text, "{00028900-0000-0000-C000-000000000046}");
  // The first three fields print as numbers, the last eight bytes in array order with a dash after
  // the second.
  constexpr GUID odd = {0xDEADBEEF, 0x0102, 0xA0B0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
  StringFromGUID2(odd, text, sizeof text);
  EXPECT_STREQ(text, "{DEADBEEF-0102-A0B0-0123-456789ABCDEF}");
  GUID back{};
  ASSERT_EQ(CLSIDFromString("{deadbeef-0102-a0b0-0123-456789abcdef}", &back), S_OK);
  EXPECT_TRUE(IsEqualGUID(back, odd));
  EXPECT_EQ(StringFromGUID2(odd, text, GUID_STRING_LENGTH), 0);  // no room for the zero
}

TEST(Guid, RejectsMalformedText) {
  for (const char* bad : {"", "{}", "00028900-0000-0000-C000-000000000046", "{00028900-0000-0000-C000-000000000046",
                          "{00028900-0000-0000-C000-0000000000460}", "{00028900+0000-0000-C000-000000000046}",
                          "{0002890G-0000-0000-C000-000000000046}", "{00028900-0000-0000-C000-00000000004 }",
                          "{00028900-0000-0000-C0000-00000000046}"}) {
    // Preset to a valid id, so a parser that writes fields before it finds the error would be
    // noticed.
    GUID g = kFilmStrip;
    EXPECT_EQ(IIDFromString(bad, &g), CO_E_CLASSSTRING) << bad;
    EXPECT_EQ(CLSIDFromString(bad, &g), CO_E_CLASSSTRING) << bad;
    EXPECT_EQ(g, kFilmStrip) << "unchanged on failure: " << bad;
  }
  GUID g;
  EXPECT_EQ(CLSIDFromString(nullptr, &g), CO_E_CLASSSTRING);
}

TEST(Guid, ProgramIdsResolveThroughTheRegistry) {
  kv::test::ResetRegistry();
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "AVI.Document\\CLSID", REG_SZ, "{00028900-0000-0000-C000-000000000046}", 0),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "Broken.Document\\CLSID", REG_SZ, "not a guid", 0), ERROR_SUCCESS);
  GUID g{};
  EXPECT_EQ(CLSIDFromString("AVI.Document", &g), S_OK);
  EXPECT_EQ(g, kFilmStrip);
  // A name whose stored id is malformed gives the same error as a name that is absent.
  EXPECT_EQ(CLSIDFromString("Broken.Document", &g), CO_E_CLASSSTRING);
  EXPECT_EQ(CLSIDFromString("Missing.Document", &g), CO_E_CLASSSTRING);
  EXPECT_EQ(IIDFromString("AVI.Document", &g), CO_E_CLASSSTRING);  // ids alone never look up names
  kv::test::ResetRegistry();
}

}  // namespace
