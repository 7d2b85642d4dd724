// QORUtNavigationServices: find the navigation-tree nodes that show an object, and expand,
// collapse, select, redraw and update them.
//
// The services keep no state: every answer comes from the navigation-tree framework at the moment
// of the call, and every reference a service takes is given back before it returns. An object
// handle may be empty. Platform errors raised by the framework pass to the caller.
#pragma once

#include "QORSpecUtilitiesExport.h"
#include "ZYMBaseUnknown.h"
#include "ZYMLists.h"
#include "ZYMTypes.h"
#include "ZYMUnicodeString.h"
#include "ZYMVar.h"

// Static services on the navigation trees of every controller in use; not instantiable.
class QOR_SPEC_EXPORT QORUtNavigationServices {
 public:
  // --- Lookup. -------------------------------------------------------------------------------
  // Empties `references` and fills it with the reference objects of every controller's
  // navigation container, in controller order, each object once. Always S_OK.
  static HRESULT GetAllReference(ZYMListValZYMBaseUnknown_var& references);

  // Fills `treeNodes` (emptied first) with the tree nodes that show the object in every
  // controller, in controller order, each held through its ZYMINavigModify interface; an object
  // shown by two controllers gives two nodes. A tree node is an associated element offering
  // ZYMINavigModify whose implementation is a kind of "QORUiGRNode_node". Always S_OK; for an
  // empty object handle `treeNodes` is left as it was.
  static HRESULT GetAllTreeNodesForObject(const ZYMBaseUnknown_var& object, ZYMListValZYMBaseUnknown_var& treeNodes);

  // Empties `children` and fills it with the object's navigation children, in order; nothing for
  // an empty handle or an object without ZYMINavigateObject. Always S_OK.
  static HRESULT GetChildren(const ZYMBaseUnknown_var& object, ZYMListValZYMBaseUnknown_var& children);

  // Empties `identificators` and fills it with the object's identificator strings, in order;
  // nothing for an empty handle or an object without ZYMINavigateObject. Always S_OK.
  static HRESULT GetIdentificators(const ZYMBaseUnknown_var& object, ZYMListValZYMUnicodeString& identificators);

  // --- Actions on every element that shows the object, in every controller. ------------------
  // Expands each element (ZYMIGraphNode) that is not expanded yet and asks its node controller
  // (ZYMINavigNodeCtrl), when it has one, to expand it. Always S_OK.
  static HRESULT Expand(const ZYMBaseUnknown_var& object);
  // Marks each element (ZYMIGraphNode) collapsed, whatever its state. Always S_OK.
  static HRESULT Collapse(const ZYMBaseUnknown_var& object);
  // Makes the selection request with `mode`, unchanged, on each element (ZYMINavigModify).
  // Always S_OK.
  static HRESULT Select(const ZYMBaseUnknown_var& object, int mode);

  // --- Redraw requests, made on the object's ZYMIRedrawEvent when it has one. Each returns S_OK,
  // also when the handle is empty or the object has no ZYMIRedrawEvent. -----------------------
  // Asks for the object's nodes to be redrawn (ZYMIRedrawEvent::RedrawNode). Always S_OK.
  static HRESULT Redraw(const ZYMBaseUnknown_var& object);
  // Asks for the parents of the object's nodes to be redrawn. Always S_OK.
  static HRESULT RedrawParent(const ZYMBaseUnknown_var& object);
  // Asks for the look of the object's nodes to be redrawn. Always S_OK.
  static HRESULT RedrawNodeVisu(const ZYMBaseUnknown_var& object);
  // Asks for the nodes below the object's nodes to be rebuilt. Always S_OK.
  static HRESULT RedrawChildren(const ZYMBaseUnknown_var& object);
  // Asks for the look of the nodes below the object's nodes to be redrawn. Always S_OK.
  static HRESULT RedrawChildrenVisu(const ZYMBaseUnknown_var& object);
  // The node visualisation redraw, then the children visualisation redraw. Always S_OK.
  static HRESULT RedrawNodeAndChildrenVisu(const ZYMBaseUnknown_var& object);

  // --- Update. -------------------------------------------------------------------------------
  // Makes the element update (ZYMINavigElement) on every tree node of the object (as
  // GetAllTreeNodesForObject finds them). E_FAIL for an empty handle or a failed lookup; else
  // S_OK, also when the object is shown nowhere.
  static HRESULT UpdateAllTreeNodesForObject(const ZYMBaseUnknown_var& object);

 private:
  // A holder of static services: nobody creates or destroys an instance.
  QORUtNavigationServices();
  virtual ~QORUtNavigationServices();
};
