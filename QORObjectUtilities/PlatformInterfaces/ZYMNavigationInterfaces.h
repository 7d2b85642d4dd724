// The navigation-tree framework: controllers that show trees of objects, their containers, the
// elements of a tree and what can be asked of them, and the objects' own navigation interfaces.
//
// Ownership: the controller list, the controllers and the containers belong to the framework;
// callers neither free nor keep them. Lists that an operation documents as new belong to the
// caller, who deletes them.
#pragma once

#include "ZYMBaseUnknown.h"
#include "ZYMLists.h"
#include "ZYMUnicodeString.h"
#include "ZYMVar.h"

class ZYMINavigContainer;

extern const IID IID_ZYMNavigController;  // the interface's identifier

// A navigation controller: the controller of one tree view, showing the tree of a root object.
// The framework keeps the list of the controllers in use.
class ZYMNavigController : public ZYMBaseUnknown {
  ZYM_DECLARE_INTERFACE_STATICS(ZYMNavigController);

 public:
  // The controllers in use: a 1-based list of raw ZYMNavigController pointers (as ZYMBaseUnknown
  // pointers, read them with ZYMRawCollPV), without references; entries may be null. Null when
  // the framework has no controller list. The framework owns the list.
  static ZYMListPtrZYMBaseUnknown* GetControllerList();

  // A new list of the elements of this controller's tree that show object, in tree order; null
  // when the tree shows it nowhere. The caller deletes the list.
  virtual ZYMListValZYMBaseUnknown_var* GetAssociatedElements(const ZYMBaseUnknown_var& object) = 0;

  // The controller's navigation container, or null. No reference is taken: the pointer is valid
  // while the controller lives.
  virtual ZYMINavigContainer* GetContainer() = 0;
};

extern const IID IID_ZYMINavigContainer;  // the interface's identifier

// The container of a controller's tree: what the tree is about.
class ZYMINavigContainer : public ZYMBaseUnknown {
  ZYM_DECLARE_INTERFACE_STATICS(ZYMINavigContainer);

 public:
  // The objects the tree shows from its top (the root object first), or null. The container
  // keeps owning the list; entries may be empty handles.
  virtual ZYMListValZYMBaseUnknown_var* GetReferenceList() = 0;
};
using ZYMINavigContainer_var = ZYMVar<ZYMINavigContainer>;  // casts on construction; empty when not offered

extern const IID IID_ZYMINavigateObject;  // the interface's identifier

// An object that can be shown in a navigation tree.
class ZYMINavigateObject : public ZYMBaseUnknown {
  ZYM_DECLARE_INTERFACE_STATICS(ZYMINavigateObject);

 public:
  // A new list of the objects shown below this one, in order, or null. The caller deletes it.
  virtual ZYMListValZYMBaseUnknown_var* GetChildList() = 0;
  // A new list of the texts that identify the object (its name first), or null. The caller
  // deletes it.
  virtual ZYMListValZYMUnicodeString* GetIdentificatorList() = 0;
};
using ZYMINavigateObject_var = ZYMVar<ZYMINavigateObject>;  // casts on construction; empty when not offered

extern const IID IID_ZYMINavigModify;  // the interface's identifier

// Selection of a tree element.
class ZYMINavigModify : public ZYMBaseUnknown {
  ZYM_DECLARE_INTERFACE_STATICS(ZYMINavigModify);

 public:
  // Asks the element to change its selection; the mode's meaning is the framework's.
  virtual HRESULT RequestSelection(int mode) = 0;
};
using ZYMINavigModify_var = ZYMVar<ZYMINavigModify>;  // casts on construction; empty when not offered

extern const IID IID_ZYMIGraphNode;  // the interface's identifier

// The expansion state of a tree element.
class ZYMIGraphNode : public ZYMBaseUnknown {
  ZYM_DECLARE_INTERFACE_STATICS(ZYMIGraphNode);

 public:
  // Nonzero when the element is expanded.
  virtual int GetExpansionState() = 0;
  // 1 marks the element expanded, 0 collapsed.
  virtual HRESULT SetExpansionState(int expanded) = 0;
};
using ZYMIGraphNode_var = ZYMVar<ZYMIGraphNode>;  // casts on construction; empty when not offered

extern const IID IID_ZYMINavigNodeCtrl;  // the interface's identifier

// The controller of a tree element: what the view does with it.
class ZYMINavigNodeCtrl : public ZYMBaseUnknown {
  ZYM_DECLARE_INTERFACE_STATICS(ZYMINavigNodeCtrl);

 public:
  // Nonzero: expand the element and bring its children into view; 0: collapse it.
  virtual HRESULT RequestExpansion(int expand) = 0;
};
using ZYMINavigNodeCtrl_var = ZYMVar<ZYMINavigNodeCtrl>;  // casts on construction; empty when not offered

extern const IID IID_ZYMINavigElement;  // the interface's identifier

// A tree element that follows the object it shows.
class ZYMINavigElement : public ZYMBaseUnknown {
  ZYM_DECLARE_INTERFACE_STATICS(ZYMINavigElement);

 public:
  // Brings the element up to date with its object (its text and the elements below it).
  virtual HRESULT UpdateElement() = 0;
};
using ZYMINavigElement_var = ZYMVar<ZYMINavigElement>;  // casts on construction; empty when not offered

extern const IID IID_ZYMIRedrawEvent;  // the interface's identifier

// Redraw requests of an object shown in navigation trees.
class ZYMIRedrawEvent : public ZYMBaseUnknown {
  ZYM_DECLARE_INTERFACE_STATICS(ZYMIRedrawEvent);

 public:
  // The nodes that show the object.
  virtual HRESULT RedrawNode() = 0;
  // The parents of the nodes that show the object.
  virtual HRESULT RedrawParent() = 0;
  // The look of the nodes that show the object.
  virtual HRESULT RedrawNodeVisu() = 0;
  // The nodes below those that show the object (which nodes there are).
  virtual HRESULT RedrawChildren() = 0;
  // The look of the nodes below those that show the object.
  virtual HRESULT RedrawChildrenVisu() = 0;
};
using ZYMIRedrawEvent_var = ZYMVar<ZYMIRedrawEvent>;  // casts on construction; empty when not offered
