// The class library's doubly linked lists: CObList, CPtrList, CStringList.
//
// A POSITION names one element of one list and stays valid until that element is removed.
// Asking an empty list for its head or tail, or a NULL position for its element, stops the
// program (AfxFatal); growth that runs out of memory throws CMemoryException.
#pragma once

#include <iterator>
#include <list>

#include "platform/kernel/windef.h"
#include "platform/mfc/internal.h"
#include "platform/mfc/object.h"
#include "platform/mfc/str.h"

struct AfxPosition;
typedef AfxPosition* POSITION;

namespace kv::mfc {

template <class TYPE, class ARG_TYPE>
class ListOf : public CObject {
 public:
  int GetCount() const { return static_cast<int>(m_nodes.size()); }
  BOOL IsEmpty() const { return m_nodes.empty(); }

  TYPE& GetHead() { return NonEmpty().front().data; }
  TYPE GetHead() const { return NonEmpty().front().data; }
  TYPE& GetTail() { return NonEmpty().back().data; }
  TYPE GetTail() const { return NonEmpty().back().data; }
  TYPE RemoveHead() {
    TYPE value = NonEmpty().front().data;
    m_nodes.pop_front();
    return value;
  }
  TYPE RemoveTail() {
    TYPE value = NonEmpty().back().data;
    m_nodes.pop_back();
    return value;
  }

  POSITION AddHead(ARG_TYPE newElement) { return Insert(m_nodes.begin(), newElement); }
  POSITION AddTail(ARG_TYPE newElement) { return Insert(m_nodes.end(), newElement); }
  // Adds the other list's elements, in their order, before the head or after the tail.
  void AddHead(const ListOf* pNewList) { InsertAll(m_nodes.begin(), pNewList); }
  void AddTail(const ListOf* pNewList) { InsertAll(m_nodes.end(), pNewList); }
  void RemoveAll() { m_nodes.clear(); }

  POSITION GetHeadPosition() const { return m_nodes.empty() ? nullptr : Position(m_nodes.front()); }
  POSITION GetTailPosition() const { return m_nodes.empty() ? nullptr : Position(m_nodes.back()); }
  // The element at rPosition; rPosition moves to the next (previous) one, NULL past the end.
  TYPE& GetNext(POSITION& rPosition) { return Step(rPosition, true).data; }
  TYPE GetNext(POSITION& rPosition) const { return Step(rPosition, true).data; }
  TYPE& GetPrev(POSITION& rPosition) { return Step(rPosition, false).data; }
  TYPE GetPrev(POSITION& rPosition) const { return Step(rPosition, false).data; }

  TYPE& GetAt(POSITION position) { return At(position).data; }
  TYPE GetAt(POSITION position) const { return At(position).data; }
  void SetAt(POSITION position, ARG_TYPE newElement) { At(position).data = newElement; }
  void RemoveAt(POSITION position) { m_nodes.erase(At(position).self); }
  // A NULL position inserts at the head (before) or the tail (after).
  POSITION InsertBefore(POSITION position, ARG_TYPE newElement) {
    return Insert(position ? At(position).self : m_nodes.begin(), newElement);
  }
  POSITION InsertAfter(POSITION position, ARG_TYPE newElement) {
    return Insert(position ? std::next(At(position).self) : m_nodes.end(), newElement);
  }

  // The first element equal to searchValue after startAfter (from the head when NULL), or NULL.
  POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const {
    auto it = startAfter ? std::next(At(startAfter).self) : m_nodes.begin();
    for (; it != m_nodes.end(); ++it) {
      if (it->data == searchValue) return Position(*it);
    }
    return nullptr;
  }
  // The position of the element with that index from the head, or NULL.
  POSITION FindIndex(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetCount()) return nullptr;
    auto it = m_nodes.begin();
    std::advance(it, nIndex);
    return Position(*it);
  }

 protected:
  ListOf() = default;

 private:
  struct Node {
    TYPE data;
    typename std::list<Node>::iterator self;
  };
  using Iterator = typename std::list<Node>::iterator;

  static POSITION Position(const Node& node) { return reinterpret_cast<POSITION>(const_cast<Node*>(&node)); }
  static Node& At(POSITION position) {
    if (!position) AFX_FATAL("list position is NULL");
    return *reinterpret_cast<Node*>(position);
  }
  Node& Step(POSITION& rPosition, bool forward) const {
    Node& node = At(rPosition);
    Iterator it = node.self;
    if (forward) {
      ++it;
      rPosition = it == m_nodes.end() ? nullptr : Position(*it);
    } else {
      rPosition = it == m_nodes.begin() ? nullptr : Position(*std::prev(it));
    }
    return node;
  }
  std::list<Node>& NonEmpty() {
    if (m_nodes.empty()) AFX_FATAL("list is empty");
    return m_nodes;
  }
  const std::list<Node>& NonEmpty() const {
    if (m_nodes.empty()) AFX_FATAL("list is empty");
    return m_nodes;
  }
  POSITION Insert(Iterator where, ARG_TYPE newElement) {
    Iterator it = Allocating([&] { return m_nodes.insert(where, Node{TYPE(newElement), {}}); });
    it->self = it;
    return Position(*it);
  }
  void InsertAll(Iterator where, const ListOf* pNewList) {
    if (!pNewList) AFX_FATAL("list to add is NULL");
    std::list<Node> copy;
    Allocating([&] {
      for (const Node& node : pNewList->m_nodes) copy.push_back(Node{node.data, {}});
    });
    for (Iterator it = copy.begin(); it != copy.end(); ++it) it->self = it;
    m_nodes.splice(where, copy);
  }

  std::list<Node> m_nodes;
};

}  // namespace kv::mfc

class AFX_CLASS CObList : public kv::mfc::ListOf<CObject*, CObject*> {
  DECLARE_DYNAMIC(CObList)
 public:
  CObList() = default;
};

class AFX_CLASS CPtrList : public kv::mfc::ListOf<void*, void*> {
  DECLARE_DYNAMIC(CPtrList)
 public:
  CPtrList() = default;
};

class AFX_CLASS CStringList : public kv::mfc::ListOf<CString, const CString&> {
  DECLARE_DYNAMIC(CStringList)
 public:
  CStringList() = default;
};
