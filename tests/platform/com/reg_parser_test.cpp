/*
 * Checks ParseRegFile on both text formats, the one headed REGEDIT and the one headed REGEDIT4.
 * Parse runs the parser and joins the resulting operations into one string through Show, so a case
 * is just an input and its expected text. Accepted inputs are also saved as fuzzer seeds; rejected
 * ones must produce no operations at all.
 */
#include "platform/com/reg_parser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using kv::com::ParseRegFile;
using kv::com::RegOp;
using namespace std::string_literals;

// One op as text: "+a\b" create, "a\b=v" set, "~a\b" clear, "-a\b" delete.
std::string Show(const RegOp& op) {
  // The path begins below HKEY_CLASSES_ROOT, so the root never appears in the text.
  std::string path;
  for (const auto& p : op.path) path += (path.empty() ? "" : "\\") + p;
  switch (op.kind) {
    case RegOp::kCreateKey:
      return "+" + path;
    case RegOp::kSetValue:
      return path + "=" + op.value;
    case RegOp::kClearValue:
      return "~" + path;
    case RegOp::kDeleteKey:
      return "-" + path;
  }
  return "?";
}

std::string Parse(const std::string& text) {
  std::vector<RegOp> ops;
  std::string error;
  if (!ParseRegFile(text, ops, &error)) {
    // Failure must leave no operations behind, even when good lines came before the bad one; a
    // caller could otherwise apply half a file.
    EXPECT_TRUE(ops.empty());
    return "error";
  }
  std::string out;
  for (const auto& op : ops) out += (out.empty() ? "" : "|") + Show(op);
  return out;
}

// Well-formed files also become seeds for the reader's fuzzer.
void Seed(const std::string& name, const std::string& text) {
  std::string dir = std::string(KV_FUZZ_SEED_DIR) + "/reg";
  std::filesystem::create_directories(dir);
  // Binary mode keeps the line endings and the byte order mark exactly as in the case.
  std::ofstream(dir + "/" + name, std::ios::binary) << text;
}

struct Case {
  const char* name;
  std::string text;
  std::string expected;
};

TEST(RegParser, AcceptsBothFormats) {
  // In the REGEDIT form, spaces around "=" are dropped but those inside the value stay, and a line
  // without "=" only creates its key. In REGEDIT4, a section creates its key and "@" sets the
  // key's value, after unescaping: reel\\kit \"so\" becomes reel\kit "so". Named values, default
  // values of other types and other root keys yield no operation, yet do not fail the file, so
  // "regedit4-other-data" leaves just "+k".
  const Case cases[] = {
      {"win31",
       "REGEDIT\r\nHKEY_CLASSES_ROOT\\.flm = FilmStrip\r\nHKEY_CLASSES_ROOT\\CLSID\\{X}\\InprocServer32 = "
       "reelkit.so\r\nHKEY_CLASSES_ROOT\\Empty\r\n",
       ".flm=FilmStrip|CLSID\\{X}\\InprocServer32=reelkit.so|+Empty"},
      {"win31-tight", "REGEDIT\nHKEY_CLASSES_ROOT\\a=b c\n", "a=b c"},
      {"win31-other-root", "REGEDIT\nHKEY_LOCAL_MACHINE\\Software = x\nHKEY_CLASSES_ROOT\\k = v\n", "k=v"},
      {"regedit4",
       "\xEF\xBB\xBFREGEDIT4\n\n; comment\n[HKEY_CLASSES_ROOT\\AVIFile\\Extensions\\FLM]\n@=\"{X}\"\n"
       "[HKEY_CLASSES_ROOT\\CLSID\\{X}\\InprocServer32]\n@ = \"reel\\\\kit "
       "\\\"so\\\"\"\n\"ThreadingModel\"=\"Apartment\"\n",
       "+AVIFile\\Extensions\\FLM|AVIFile\\Extensions\\FLM={X}|+CLSID\\{X}\\InprocServer32|"
       "CLSID\\{X}\\InprocServer32=reel\\kit \"so\""},
      {"regedit4-delete", "REGEDIT4\n[-HKEY_CLASSES_ROOT\\Old]\n[HKEY_CLASSES_ROOT\\Keep]\n@=-\n", "-Old|+Keep|~Keep"},
      {"regedit4-other-data",
       "REGEDIT4\n[HKEY_CLASSES_ROOT\\k]\n@=dword:0000001f\n\"bin\"=hex:01,02,\\\n  03,04\n\"x\"=hex(2):41,00\n"
       "[HKEY_CURRENT_USER\\Software\\x]\n@=\"ignored\"\n",
       "+k"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Parse(c.text), c.expected) << c.name;
    Seed(c.name, c.text);
  }
}

TEST(RegParser, RejectsMalformedFilesWhole) {
  // The zero byte case needs the s suffix, since a plain literal would end at the zero and leave a
  // well-formed file. In "not a key" a good line comes first, yet the whole file is refused. The
  // long line's value alone reaches the limit, so the key before it pushes the line over.
  const Case cases[] = {
      {"no header", "HKEY_CLASSES_ROOT\\a = b\n", ""},
      {"other header", "Windows Registry Editor Version 5.00\n[HKEY_CLASSES_ROOT\\a]\n", ""},
      {"empty", "", ""},
      {"zero byte", "REGEDIT\nHKEY_CLASSES_ROOT\\a = b\0c\n"s, ""},
      {"not a key", "REGEDIT\nHKEY_CLASSES_ROOT\\a = b\nCLASSES\\x = y\n", ""},
      {"empty component", "REGEDIT\nHKEY_CLASSES_ROOT\\a\\\\b = c\n", ""},
      {"value on root", "REGEDIT\nHKEY_CLASSES_ROOT = c\n", ""},
      {"value outside section", "REGEDIT4\n@=\"x\"\n", ""},
      {"unterminated section", "REGEDIT4\n[HKEY_CLASSES_ROOT\\a\n", ""},
      {"unterminated string", "REGEDIT4\n[HKEY_CLASSES_ROOT\\a]\n@=\"x\n", ""},
      {"bad escape", "REGEDIT4\n[HKEY_CLASSES_ROOT\\a]\n@=\"x\\ny\"\n", ""},
      {"text after string", "REGEDIT4\n[HKEY_CLASSES_ROOT\\a]\n@=\"x\" y\n", ""},
      {"bad dword", "REGEDIT4\n[HKEY_CLASSES_ROOT\\a]\n\"v\"=dword:123\n", ""},
      {"bad hex", "REGEDIT4\n[HKEY_CLASSES_ROOT\\a]\n\"v\"=hex:1,2\n", ""},
      {"hex continued past the end", "REGEDIT4\n[HKEY_CLASSES_ROOT\\a]\n\"v\"=hex:01,\\\n", ""},
      {"delete the root", "REGEDIT4\n[-HKEY_CLASSES_ROOT]\n", ""},
      {"long line", "REGEDIT\nHKEY_CLASSES_ROOT\\a = " + std::string(kv::com::kMaxRegLineBytes, 'v') + "\n", ""},
      {"long name", "REGEDIT\nHKEY_CLASSES_ROOT\\" + std::string(256, 'k') + "\n", ""},
      {"deep",
       [] {
         std::string s = "REGEDIT\nHKEY_CLASSES_ROOT";
         // Counting from 0 up to and including the limit adds one component more than allowed.
         for (size_t i = 0; i <= kv::com::kMaxRegDepth; ++i) s += "\\k";
         return s + "\n";
       }(),
       ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.text), "error") << c.name;
}

}  // namespace
