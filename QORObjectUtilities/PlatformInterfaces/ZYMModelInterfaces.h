// The smaller interfaces of the feature modeler: containers, parts, aliases, descendants, UUIDs,
// linkable and life-cycle objects, and the shape modeler's attribute interface.
#pragma once

#include "ZYMISpecAttrKey.h"
#include "ZYMISpecObject.h"
#include "ZYMLists.h"
#include "ZYMUnicodeString.h"
#include "ZYMVar.h"

extern const IID IID_ZYMIContainer;  // the interface's identifier

// A container of features (a document's feature container).
class ZYMIContainer : public ZYMBaseUnknown {
  ZYM_DECLARE_INTERFACE_STATICS(ZYMIContainer);

 public:
  // Appends to members every member that offers the named interface, each with a reference.
  virtual HRESULT ListMembers(const char* interfaceName, _SEQUENCE_ZYMBaseUnknown_ptr& members) = 0;
};
using ZYMIContainer_var = ZYMVar<ZYMIContainer>;  // casts on construction; empty when not offered

class ZYMIPrtPart;
extern const IID IID_ZYMIPrtContainer;  // the interface's identifier

// The container of a part document.
class ZYMIPrtContainer : public ZYMBaseUnknown {
  ZYM_DECLARE_INTERFACE_STATICS(ZYMIPrtContainer);

 public:
  virtual ZYMVar<ZYMIPrtPart> GetPart() = 0;  // the document's part, or an empty handle
};
using ZYMIPrtContainer_var = ZYMVar<ZYMIPrtContainer>;  // casts on construction; empty when not offered

extern const IID IID_ZYMIPrtPart;  // the interface's identifier

// The part: the root feature of a document; its identity is the document's model.
class ZYMIPrtPart : public ZYMBaseUnknown {
  ZYM_DECLARE_INTERFACE_STATICS(ZYMIPrtPart);
};
using ZYMIPrtPart_var = ZYMVar<ZYMIPrtPart>;  // casts on construction; empty when not offered

extern const IID IID_ZYMIAlias;  // the interface's identifier

// The alias of an object: a second name, which can change without touching its display name.
class ZYMIAlias : public ZYMBaseUnknown {
  ZYM_DECLARE_INTERFACE_STATICS(ZYMIAlias);

 public:
  // The alias now; may be empty.
  virtual ZYMUnicodeString GetAlias() = 0;
  // Replaces the alias.
  virtual void SetAlias(const ZYMUnicodeString& alias) = 0;
};
using ZYMIAlias_var = ZYMVar<ZYMIAlias>;  // casts on construction; empty when not offered

extern const IID IID_ZYMIDescendants;  // the interface's identifier

// The features below a feature through its component attributes, at any depth.
class ZYMIDescendants : public ZYMBaseUnknown {
  ZYM_DECLARE_INTERFACE_STATICS(ZYMIDescendants);

 public:
  // Appends to descendants every feature below this one that offers the named interface, each
  // before the features below it.
  virtual void GetAllChildren(const char* interfaceName, ZYMListValZYMISpecObject_var& descendants) = 0;
};
using ZYMIDescendants_var = ZYMVar<ZYMIDescendants>;  // casts on construction; empty when not offered

// A UUID, owned by the object it identifies.
class ZYMUuid {
 public:
  std::uint8_t bytes[16];  // the 128 bits, in the order of the text form
  // Writes the UUID as zero-terminated text (36 characters and the zero) into buffer, which must
  // hold at least 37 bytes. flags 0: lower-case hexadecimal in 8-4-4-4-12 groups.
  void UUID_to_chaine(char* buffer, unsigned int flags) const;
};

extern const IID IID_ZYMIUuid;  // the interface's identifier

// The UUID of an object.
class ZYMIUuid : public ZYMBaseUnknown {
  ZYM_DECLARE_INTERFACE_STATICS(ZYMIUuid);

 public:
  virtual const ZYMUuid* GetUuid() = 0;  // not reference counted; owned by the object, or null
};
using ZYMIUuid_var = ZYMVar<ZYMIUuid>;  // casts on construction; empty when not offered

extern const IID IID_ZYMILinkableObject;  // the interface's identifier

// An object outside the feature modeler that features can link to.
class ZYMILinkableObject : public ZYMBaseUnknown {
  ZYM_DECLARE_INTERFACE_STATICS(ZYMILinkableObject);

 public:
  // The text that identifies the object outside the model.
  virtual ZYMUnicodeString GetIdentifier() = 0;
};
using ZYMILinkableObject_var = ZYMVar<ZYMILinkableObject>;  // casts on construction; empty when not offered

extern const IID IID_LifeCycleObject;  // the interface's identifier

// Removal of an object from its document.
class LifeCycleObject : public ZYMBaseUnknown {
  ZYM_DECLARE_INTERFACE_STATICS(LifeCycleObject);

 public:
  // Removes the object from its document. flags are the platform's (the library passes 0).
  virtual void remove(int flags) = 0;
};
using LifeCycleObject_var = ZYMVar<LifeCycleObject>;  // casts on construction; empty when not offered

extern const IID IID_ZYMIGSMAttributes;  // the interface's identifier

// The shape modeler's own access to the feature-valued attributes of its features. Negative
// results mean failure.
class ZYMIGSMAttributes : public ZYMBaseUnknown {
  ZYM_DECLARE_INTERFACE_STATICS(ZYMIGSMAttributes);

 public:
  // index 0 sets a single value or appends to a list; n >= 1 replaces element n.
  virtual HRESULT SetFeature(ZYMISpecAttrKey* key, const ZYMISpecObject_var& value, int index) = 0;
  // Empties the attribute; a component list's elements leave the model.
  virtual HRESULT Clear(ZYMISpecAttrKey* key) = 0;
  // Takes the first occurrence of value out of the attribute.
  virtual HRESULT RemoveFeature(ZYMISpecAttrKey* key, const ZYMISpecObject_var& value) = 0;
};
using ZYMIGSMAttributes_var = ZYMVar<ZYMIGSMAttributes>;  // casts on construction; empty when not offered

// Instantiates a start-up of the catalog into a destination container.
class ZYMOsmSUHandler {
 public:
  // startupType: the start-up's type name; clientId: reserved; catalogName: the catalog holding it.
  ZYMOsmSUHandler(const ZYMUnicodeString& startupType, const ZYMUnicodeString& clientId,
                  const ZYMUnicodeString& catalogName);
  ~ZYMOsmSUHandler();
  ZYMOsmSUHandler(const ZYMOsmSUHandler&) = delete;
  ZYMOsmSUHandler& operator=(const ZYMOsmSUHandler&) = delete;

  // Creates a feature of the start-up's type in destination (a container, or a feature whose
  // container is used). instance receives it. An empty name gets the type's next numbered name.
  HRESULT Instanciate(ZYMISpecObject_var& instance, ZYMBaseUnknown* destination, const ZYMUnicodeString& name);

 private:
  ZYMUnicodeString startupType_;
  ZYMUnicodeString clientId_;
  ZYMUnicodeString catalogName_;
};

// The first member of container that offers interfaceId, with a new reference; or null.
ZYMBaseUnknown* ZYMSpecGetFirstObject(ZYMIContainer* container, const IID& interfaceId);
