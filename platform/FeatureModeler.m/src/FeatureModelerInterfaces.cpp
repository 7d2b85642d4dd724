// Identifiers, meta classes and dictionary registration of the feature modeler's interfaces.
#include "ContractExtension.h"
#include "QORIMoFeatureSet.h"
#include "ZYMISpecAttrAccess.h"
#include "ZYMISpecAttrKey.h"
#include "ZYMISpecObject.h"
#include "ZYMModelInterfaces.h"
#include "ZYMObjectImpl.h"

#define FM_COMPONENT "ObjectModelerBase"

ZYM_DEFINE_INTERFACE(ZYMISpecAttrKey, ZYMBaseUnknown, FM_COMPONENT,
                     {0xdc37cc5a, 0x0b14, 0x4348, {0xb0, 0x87, 0x41, 0xb0, 0x9e, 0x59, 0x1c, 0x74}})
ZYM_DEFINE_INTERFACE(ZYMISpecObject, ZYMBaseUnknown, FM_COMPONENT,
                     {0xe09f20dd, 0x90c0, 0x4283, {0x99, 0x46, 0x3d, 0x65, 0x12, 0xb1, 0xf4, 0x46}})
ZYM_DEFINE_INTERFACE(ZYMISpecAttrAccess, ZYMBaseUnknown, FM_COMPONENT,
                     {0x0f6381e3, 0x874d, 0x4c14, {0xb9, 0xab, 0xce, 0xa3, 0xd3, 0x91, 0x18, 0x18}})
ZYM_DEFINE_INTERFACE(ZYMIContainer, ZYMBaseUnknown, FM_COMPONENT,
                     {0x7cb17151, 0x2b3b, 0x4b41, {0xb8, 0xd5, 0x30, 0x39, 0x31, 0x70, 0x39, 0xe3}})
ZYM_DEFINE_INTERFACE(ZYMIPrtContainer, ZYMBaseUnknown, FM_COMPONENT,
                     {0xa948a391, 0xca83, 0x45f5, {0x9c, 0xd5, 0xc3, 0x9f, 0x7d, 0xa4, 0x1a, 0x1a}})
ZYM_DEFINE_INTERFACE(ZYMIPrtPart, ZYMBaseUnknown, FM_COMPONENT,
                     {0xb51ce08e, 0xeeb2, 0x47b2, {0xa8, 0x80, 0x28, 0x97, 0x10, 0x59, 0x12, 0x7b}})
ZYM_DEFINE_INTERFACE(ZYMIAlias, ZYMBaseUnknown, FM_COMPONENT,
                     {0x6998235f, 0xbbe4, 0x40b8, {0x9a, 0x13, 0x61, 0xf7, 0x0e, 0xd7, 0x07, 0x46}})
ZYM_DEFINE_INTERFACE(ZYMIDescendants, ZYMBaseUnknown, FM_COMPONENT,
                     {0x2db66e19, 0x2207, 0x4ab4, {0x8b, 0x47, 0x81, 0xa8, 0x08, 0xe3, 0xbd, 0xa1}})
ZYM_DEFINE_INTERFACE(ZYMIUuid, ZYMBaseUnknown, FM_COMPONENT,
                     {0x726e278e, 0x1e23, 0x4cbd, {0xbb, 0x06, 0x94, 0xe8, 0xd0, 0xbc, 0x95, 0xb2}})
ZYM_DEFINE_INTERFACE(ZYMILinkableObject, ZYMBaseUnknown, FM_COMPONENT,
                     {0x0dc9a0ec, 0x9fd5, 0x4db4, {0x8b, 0x7d, 0x8b, 0xbd, 0x54, 0x38, 0x91, 0x00}})
ZYM_DEFINE_INTERFACE(LifeCycleObject, ZYMBaseUnknown, FM_COMPONENT,
                     {0x29cbbfef, 0x0d63, 0x465a, {0xb2, 0x7d, 0x61, 0xf7, 0x0e, 0xd7, 0x07, 0x46}})
ZYM_DEFINE_INTERFACE(ZYMIGSMAttributes, ZYMBaseUnknown, FM_COMPONENT,
                     {0xce05625b, 0x1f20, 0x43ea, {0xb0, 0x77, 0x06, 0x85, 0x63, 0xa1, 0x1b, 0x4e}})
ZYM_DEFINE_INTERFACE(QORIMoFeatureSet, ZYMBaseUnknown, FM_COMPONENT,
                     {0xedae5edb, 0x8641, 0x47f3, {0x98, 0x84, 0x8d, 0x9f, 0x7d, 0x58, 0x4b, 0x42}})

// Defined beside the interfaces' identifiers, which every user of the feature modeler needs, so
// that a static link that takes the modeler also takes the extension the library refers to weakly.
// A table of another revision than this platform's is not offered.
ZYMContractExtension* ZYMGetContractExtension(unsigned revision) {
  return revision == kZYMContractExtensionRevision ? qor::embedded::detail::EmbeddedContractExtensionOrNull() : nullptr;
}
