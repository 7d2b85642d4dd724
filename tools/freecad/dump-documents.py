# Run by FreeCAD's command line (freecadcmd): opens every FreeCAD document named in the file list
# and writes, for each, what FreeCAD holds after the load: every object with its type, label,
# Python proxy class, every property with its type and value, its expressions, and where FreeCAD
# places it in the tree (getParentGroup, getParentGeoFeatureGroup, InList and which property of
# each referrer names it). Beside it, the property names Document.xml itself holds, so renames and
# dropped properties at load can be told apart.
#
#   QOR_FC_LIST=files.txt QOR_FC_OUT=dump.json [QOR_FC_ROOT=/usr/share/freecad] freecadcmd dump-documents.py
#
# FreeCAD prints its progress on standard output, so the result goes to the file QOR_FC_OUT. The
# list holds one path per line.
import json
import math
import os
import sys
import traceback
import xml.etree.ElementTree as ElementTree
import zipfile

import FreeCAD

LINK_TYPES = ("App::PropertyLink", "App::PropertyLinkChild", "App::PropertyLinkGlobal", "App::PropertyLinkHidden",
              "App::PropertyLinkList", "App::PropertyLinkListChild", "App::PropertyLinkListGlobal",
              "App::PropertyLinkListHidden", "App::PropertyLinkSub", "App::PropertyLinkSubChild",
              "App::PropertyLinkSubGlobal", "App::PropertyLinkSubHidden", "App::PropertyLinkSubList",
              "App::PropertyLinkSubListChild", "App::PropertyLinkSubListGlobal", "App::PropertyLinkSubListHidden",
              "App::PropertyXLink", "App::PropertyXLinkSub", "App::PropertyXLinkSubList", "App::PropertyXLinkList")


def real(value):
    # JSON has no NaN or infinities; the model files spell them as strings, and so does the dump.
    value = float(value)
    if math.isnan(value):
        return "NaN"
    if math.isinf(value):
        return "Infinity" if value > 0 else "-Infinity"
    return value


def name_of(obj):
    return obj.Name if obj is not None and hasattr(obj, "Name") else None


def linked_names(value):
    # Every object a link property's value names, whatever the link's Python form.
    names = []

    def walk(item):
        if item is None:
            return
        if hasattr(item, "Name") and hasattr(item, "TypeId"):
            names.append(item.Name)
        elif isinstance(item, (list, tuple)):
            for element in item:
                walk(element)

    walk(value)
    return names


def link_value(value):
    # Links by object Name; a sub-element link as [name, [subs]].
    if value is None:
        return None
    if hasattr(value, "Name") and hasattr(value, "TypeId"):
        return value.Name
    if isinstance(value, tuple) and len(value) == 2 and hasattr(value[0], "Name"):
        subs = value[1]
        if isinstance(subs, str):
            subs = [subs]
        return [value[0].Name, list(subs)]
    if isinstance(value, (list, tuple)):
        return [link_value(element) for element in value]
    return repr(value)


def plain(value):
    # Any other value as JSON: numbers, strings, vectors, placements, quantities, lists, maps.
    if value is None or isinstance(value, (bool, str)):
        return value
    if isinstance(value, int):
        return value
    if isinstance(value, float):
        return real(value)
    if isinstance(value, FreeCAD.Vector):
        return [real(value.x), real(value.y), real(value.z)]
    if isinstance(value, FreeCAD.Placement):
        base = value.Base
        q = value.Rotation.Q
        return {"base": [real(base.x), real(base.y), real(base.z)], "quaternion": [real(c) for c in q]}
    if isinstance(value, FreeCAD.Rotation):
        return {"quaternion": [real(c) for c in value.Q]}
    if type(value).__name__ == "Quantity":
        return {"value": real(value.Value), "unit": str(value.Unit)}
    if isinstance(value, dict):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [plain(element) for element in value]
    if isinstance(value, bytes):
        return value.hex()
    return {"repr": repr(value)[:200]}


SKIPPED_TYPES = ("Part::PropertyPartShape", "Part::PropertyGeometryList", "Sketcher::PropertyConstraintList",
                 "Mesh::PropertyMeshKernel", "Fem::PropertyFemMesh", "Path::PropertyPath", "Path::PropertyTooltable",
                 "App::PropertyPythonObject", "Part::PropertyShapeHistory", "Part::PropertyFilletEdges",
                 "App::PropertyMaterial", "App::PropertyMaterialList", "Points::PropertyPointKernel",
                 "Spreadsheet::PropertySheet", "App::PropertyFileIncluded", "App::PropertyExpressionEngine")


def property_record(obj, prop):
    record = {"type": obj.getTypeIdOfProperty(prop)}
    try:
        record["group"] = obj.getGroupOfProperty(prop)
    except Exception:
        pass
    try:
        status = obj.getPropertyStatus(prop)
        record["status"] = [str(s) for s in status]
    except Exception:
        pass
    kind = record["type"]
    try:
        value = obj.getPropertyByName(prop)
    except Exception as error:
        record["error"] = str(error)
        return record
    if kind in LINK_TYPES:
        record["value"] = link_value(value)
        record["targets"] = linked_names(value)
    elif kind.startswith("App::PropertyEnumeration"):
        names = obj.getEnumerationsOfProperty(prop) or []
        record["value"] = value
        record["enum"] = list(names)
        record["index"] = names.index(value) if value in names else None
    elif kind in SKIPPED_TYPES:
        record["skipped"] = True
        if kind == "App::PropertyPythonObject" and value is not None:
            record["class"] = type(value).__module__ + "." + type(value).__name__
    else:
        record["value"] = plain(value)
    return record


def tree_of(obj):
    # Where FreeCAD places the object: its group, its geometric group, and the property of each
    # referrer that names it.
    holders = []
    for parent in obj.InList:
        for prop in parent.PropertiesList:
            try:
                kind = parent.getTypeIdOfProperty(prop)
            except Exception:
                continue
            if kind not in LINK_TYPES:
                continue
            try:
                targets = linked_names(parent.getPropertyByName(prop))
            except Exception:
                continue
            if obj.Name in targets:
                holders.append({"object": parent.Name, "property": prop, "type": kind})
    group = geo = None
    try:
        group = name_of(obj.getParentGroup())
    except Exception:
        pass
    try:
        geo = name_of(obj.getParentGeoFeatureGroup())
    except Exception:
        pass
    return {"parentGroup": group, "parentGeoFeatureGroup": geo, "inList": [o.Name for o in obj.InList],
            "heldBy": holders}


def xml_properties(path):
    # The objects' property names and types as Document.xml writes them, and the file's versions.
    with zipfile.ZipFile(path) as archive:
        root = ElementTree.fromstring(archive.read("Document.xml"))
    objects = {}
    data = root.find("ObjectData")
    for obj in (data if data is not None else []):
        props = obj.find("Properties")
        objects[obj.get("name")] = [[p.get("name"), p.get("type")] for p in (props if props is not None else [])]
    return {"schemaVersion": root.get("SchemaVersion"), "programVersion": root.get("ProgramVersion"),
            "fileVersion": root.get("FileVersion"), "objects": objects}


def dump(path):
    document = FreeCAD.openDocument(path)
    try:
        objects = []
        for obj in document.Objects:
            record = {"name": obj.Name, "type": obj.TypeId, "label": obj.Label}
            proxy = getattr(obj, "Proxy", None)
            if proxy is not None and not isinstance(proxy, (str, int, float)):
                record["proxy"] = type(proxy).__module__ + "." + type(proxy).__name__
            try:
                record["expressions"] = [[p, e] for p, e in obj.ExpressionEngine]
            except Exception:
                record["expressions"] = []
            record["properties"] = {prop: property_record(obj, prop) for prop in obj.PropertiesList}
            record["tree"] = tree_of(obj)
            objects.append(record)
        return {"label": document.Label, "objects": objects, "xml": xml_properties(path)}
    finally:
        FreeCAD.closeDocument(document.Name)


def main():
    root = os.environ.get("QOR_FC_ROOT", "")
    with open(os.environ["QOR_FC_LIST"]) as listing:
        paths = [line.strip() for line in listing if line.strip()]
    result = {"freecad": ".".join(FreeCAD.Version()[:3]), "documents": {}}
    for path in paths:
        key = os.path.relpath(path, root) if root else path
        try:
            result["documents"][key] = dump(path)
        except Exception:
            result["documents"][key] = {"error": traceback.format_exc()}
    with open(os.environ["QOR_FC_OUT"], "w") as out:
        json.dump(result, out, indent=1, sort_keys=True)


main()
