/*
 * Checks the run-time class records of CObject classes, and the exception macros that choose a
 * handler by an exception's kind. The sample classes differ in what they declare: CShape can be
 * recognised, CCircle can also be created from its record or its name, and CPlain answers with the
 * record of its base. Lookups by name depend on a record being listed at that moment, which one
 * test controls by hand.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/mfc/afx.h"
#include "platform/mfc/afxcoll.h"

namespace {

class CShape : public CObject {
  DECLARE_DYNAMIC(CShape)
};

class CCircle : public CShape {
  DECLARE_DYNCREATE(CCircle)
 public:
  // Not zero, so a created object shows that its constructor ran.
  int radius = 7;
};

class CPlain : public CObject {};  // no record of its own

}  // namespace

// The second argument links a record to its base's, and IsKindOf climbs those links. It must name
// the real base: with CObject given for CCircle, a circle would no longer count as a CShape.
IMPLEMENT_DYNAMIC(CShape, CObject)
IMPLEMENT_DYNCREATE(CCircle, CShape)

namespace {

TEST(RuntimeClass, KindFollowsTheBaseChain) {
  CCircle circle;
  CShape shape;
  CPlain plain;
  EXPECT_TRUE(circle.IsKindOf(RUNTIME_CLASS(CCircle)));
  EXPECT_TRUE(circle.IsKindOf(RUNTIME_CLASS(CShape)));
  EXPECT_TRUE(circle.IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(shape.IsKindOf(RUNTIME_CLASS(CCircle)));
  EXPECT_FALSE(circle.IsKindOf(RUNTIME_CLASS(CObArray)));
  EXPECT_FALSE(circle.IsKindOf(nullptr));
  EXPECT_EQ(plain.GetRuntimeClass(), RUNTIME_CLASS(CObject));
  EXPECT_STREQ(circle.GetRuntimeClass()->m_lpszClassName, "CCircle");
  EXPECT_EQ(circle.GetRuntimeClass()->m_nObjectSize, static_cast<int>(sizeof(CCircle)));
  // Library classes carry records too.
  CFileException fileError;
  EXPECT_TRUE(fileError.IsKindOf(RUNTIME_CLASS(CException)));
  CObArray array;
  EXPECT_EQ(array.GetRuntimeClass()->m_pBaseClass, RUNTIME_CLASS(CObject));
}

TEST(RuntimeClass, CreatesByRecordAndByName) {
  // CreateObject returns a new object that the caller owns, hence the unique_ptr.
  std::unique_ptr<CObject> made(RUNTIME_CLASS(CCircle)->CreateObject());
  ASSERT_NE(made, nullptr);
  ASSERT_TRUE(made->IsKindOf(RUNTIME_CLASS(CCircle)));
  EXPECT_EQ(static_cast<CCircle*>(made.get())->radius, 7);

  EXPECT_EQ(CRuntimeClass::FromName("CCircle"), RUNTIME_CLASS(CCircle));
  EXPECT_EQ(CRuntimeClass::FromName("CFileException"), RUNTIME_CLASS(CFileException));
  std::unique_ptr<CObject> byName(CRuntimeClass::CreateObject("CCircle"));
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(byName->GetRuntimeClass(), RUNTIME_CLASS(CCircle));

  // Classes without dynamic creation, and names nobody registered, give nothing.
  EXPECT_EQ(CRuntimeClass::CreateObject("CShape"), nullptr);
  // Case counts in class names: only "CCircle" is listed.
  EXPECT_EQ(CRuntimeClass::CreateObject("ccircle"), nullptr);
  EXPECT_EQ(CRuntimeClass::CreateObject(static_cast<LPCSTR>(nullptr)), nullptr);
}

// A module's classes are listed while it is loaded and unlisted when it unloads.
TEST(RuntimeClass, RecordsAreListedWhileTheirModuleIsLoaded) {
  // Filling in a record does not list it; the AFX_CLASSINIT object below does, for as long as it
  // lives. Lookups return this very address, so the record has to outlive its listing.
  static CRuntimeClass record = {"CLateModuleClass", 8, 0xFFFF, nullptr, RUNTIME_CLASS(CObject)};
  EXPECT_EQ(CRuntimeClass::FromName("CLateModuleClass"), nullptr);
  {
    AFX_CLASSINIT listed(&record);
    EXPECT_EQ(CRuntimeClass::FromName("CLateModuleClass"), &record);
  }
  EXPECT_EQ(CRuntimeClass::FromName("CLateModuleClass"), nullptr);
}

TEST(Exceptions, CatchPicksTheKindAndThrowLastPassesItOn) {
  int caught = 0;
  TRY { AfxThrowFileException(CFileException::diskFull, 28, "a.avi"); }
  CATCH(CMemoryException, e) { caught = 1; }
  AND_CATCH(CFileException, e) {
    caught = 2;
    EXPECT_EQ(e->m_cause, CFileException::diskFull);
    EXPECT_EQ(e->m_lOsError, 28);
    EXPECT_STREQ(e->m_strFileName, "a.avi");
  }
  END_CATCH
  EXPECT_EQ(caught, 2);

  // The outer block receives the same object; only it deletes it (ASan checks both).
  CException* inner = nullptr;
  // Only the addresses are compared after the blocks; the object is deleted by then, so neither
  // pointer may be followed.
  CException* outer = nullptr;
  TRY{TRY{THROW(new CFileException(CFileException::fileNotFound));
}
CATCH_ALL(e) {
  inner = e;
  THROW_LAST();
}
END_CATCH_ALL
}  // namespace
CATCH(CException, e) { outer = e; }
END_CATCH
EXPECT_NE(inner, nullptr);
EXPECT_EQ(inner, outer);

// The memory exception is shared and survives every Delete.
for (int i = 0; i < 2; ++i) {
  // Had the first round freed the shared object, the second would throw a dead one.
  TRY { AfxThrowMemoryException(); }
  CATCH(CMemoryException, e) { EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CMemoryException))); }
  END_CATCH
}
}

}  // namespace
