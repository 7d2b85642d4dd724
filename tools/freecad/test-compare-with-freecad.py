#!/usr/bin/env python3
"""The comparison with FreeCAD on a small document: a model file that agrees with FreeCAD's dump
passes; each kind of difference (a value, a link, an enumeration, a rotation beyond the
tolerance, a father, an attribute FreeCAD lacks) fails unless the known differences list it."""
import copy
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
COMPARE = os.path.join(HERE, "compare-with-freecad.py")

Q = [0.0, 0.0, 0.7071067811865476, 0.7071067811865476]


def prop(kind, value, **more):
    record = {"type": kind, "value": value}
    record.update(more)
    return record


def tree(group=None, geo=None, held=()):
    return {"parentGroup": group, "parentGeoFeatureGroup": geo, "inList": [h[0] for h in held],
            "heldBy": [{"object": o, "property": p, "type": t} for o, p, t in held]}


DUMP = {"freecad": "0.20.2", "documents": {"doc.FCStd": {"label": "doc", "objects": [
    {"name": "Body", "type": "PartDesign::Body", "label": "Body", "expressions": [],
     "properties": {"Group": prop("App::PropertyLinkList", ["Pad"]), "Origin": prop("App::PropertyLink", "Origin")},
     "tree": tree()},
    {"name": "Origin", "type": "App::Origin", "label": "Origin", "expressions": [],
     "properties": {"OriginFeatures": prop("App::PropertyLinkList", ["X_Axis"])},
     "tree": tree(geo="Body", held=[("Body", "Origin", "App::PropertyLink")])},
    {"name": "X_Axis", "type": "App::Line", "label": "X_Axis", "expressions": [], "properties": {},
     "tree": tree(geo="Body", held=[("Origin", "OriginFeatures", "App::PropertyLinkList")])},
    {"name": "Pad", "type": "PartDesign::Pad", "label": "Pad", "expressions": [["Length", "2 * 5 mm"]],
     "properties": {
         "Length": prop("App::PropertyLength", {"value": 10.0, "unit": "Unit: mm (1,0,0,0,0,0,0,0) [Length]"}),
         "Type": prop("App::PropertyEnumeration", "Length", enum=["Length", "UpToLast"], index=0),
         "Placement": prop("App::PropertyPlacement", {"base": [1.0, 2.0, 3.0], "quaternion": Q}),
         "Profile": prop("App::PropertyLinkSub", ["Origin", ["Face1"]], targets=["Origin"]),
         "Material": prop("App::PropertyMap", {"Name": "Steel"}),
         "ExpressionEngine": {"type": "App::PropertyExpressionEngine", "skipped": True},
         "Reversed": prop("App::PropertyBool", False),
         "Proxy": {"type": "App::PropertyPythonObject", "skipped": True, "class": "pads.Pad"}},
     "tree": tree(geo="Body", held=[("Body", "Group", "App::PropertyLinkList")])},
]}}}

MODEL = {"format": "qor-model", "version": 1, "startups": [
    {"type": "PartDesign::Body", "catalog": "FreeCAD", "attributes": [
        {"name": "Group", "type": "list", "elementType": "component"},
        {"name": "Origin", "type": "specobject"}]}],
    "part": "doc", "features": [
    {"type": "Part", "catalog": "", "name": "doc", "alias": "doc", "father": None, "attributes": {}},
    {"type": "FeatureSet", "catalog": "", "name": "FeatureSet.1", "alias": "FeatureSet.1", "father": "doc",
     "attributes": {}},
    {"type": "PartDesign::Body", "catalog": "FreeCAD", "name": "Body", "alias": "Body 1", "father": "FeatureSet.1",
     "attributes": {"Group": ["Pad 1"], "Origin": "Origin 1"}},
    {"type": "App::Origin", "catalog": "FreeCAD", "name": "Origin", "alias": "Origin 1", "father": "Body 1",
     "attributes": {"OriginFeatures": ["X_Axis 1"]}},
    {"type": "App::Line", "catalog": "FreeCAD", "name": "X_Axis", "alias": "X_Axis 1", "father": "Origin 1",
     "attributes": {}},
    {"type": "PartDesign::Pad", "catalog": "FreeCAD", "name": "Pad", "alias": "Pad 1", "attributes": {
        "Length": 10.0, "Type": 0, "Placement": [1.0, 2.0, 3.0] + Q + [1.5707963267948966, 0.0, 0.0, 1.0],
        "Profile": "Origin 1", "Profile.Sub": ["Face1"], "Material": ["Name", "Steel"],
        "ExpressionEngine": ["Length", "2 * 5 mm"], "Reversed": False}}]}

HEADER = "<!-- known differences -->\n| Documents | Object type | Attribute | Check | Reason |\n|---|---|---|---|---|\n"
FOOTER = "<!-- end of known differences -->\n"


def pad(model):
    return next(f for f in model["features"] if f["name"] == "Pad")


def run(model, known_rows=""):
    with tempfile.TemporaryDirectory() as folder:
        paths = {name: os.path.join(folder, name) for name in ("dump.json", "model.json", "pairs.txt", "known.md")}
        json.dump(DUMP, open(paths["dump.json"], "w"))
        json.dump(model, open(paths["model.json"], "w"))
        open(paths["pairs.txt"], "w").write("doc.FCStd\t%s\n" % paths["model.json"])
        open(paths["known.md"], "w").write(HEADER + known_rows + FOOTER)
        done = subprocess.run([sys.executable, COMPARE, "--dump", paths["dump.json"], "--pairs", paths["pairs.txt"],
                               "--differences", paths["known.md"]], capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


def changed(edit):
    model = copy.deepcopy(MODEL)
    edit(model)
    return model


def set_attribute(name, value):
    return lambda model: pad(model)["attributes"].__setitem__(name, value)


def set_attributes(**values):
    def edit(model):
        for name, value in values.items():
            name = name.replace("__", ".")
            if value is None:
                pad(model)["attributes"].pop(name, None)
            else:
                pad(model)["attributes"][name] = value
    return edit


def set_father(feature, father):
    return lambda model: next(f for f in model["features"] if f["name"] == feature).__setitem__("father", father)


# (what, the model's change, known differences, exit status wanted, text wanted in the output)
CASES = [
    ("agrees with FreeCAD (the pad's father from the body's owned list)", lambda m: None, "", 0,
     "11 values (11 exact, 0 within 1e-12), 4 fathers (4 agreeing)"),
    ("a rotation within the tolerance",
     set_attribute("Placement", [1.0, 2.0, 3.0, 0.0, 0.0, 0.7071067811865476 + 4e-13, 0.7071067811865476]), "", 0,
     "1 within 1e-12"),
    ("a real changed", set_attribute("Length", 10.5), "", 1, "Pad (PartDesign::Pad): 10.5, FreeCAD 10.0"),
    ("a boolean for a real", set_attribute("Reversed", 0), "", 1, "Reversed"),
    ("an enumeration's index", set_attribute("Type", 1), "", 1, "index 1, FreeCAD 0"),
    ("an enumeration by name", set_attribute("Type", "Length"), "", 0, "differences: 0 listed, 0 not listed"),
    ("an enumeration's wrong name", set_attribute("Type", "UpToLast"), "", 1, "'UpToLast', FreeCAD 'Length'"),
    ("a link to another object", set_attribute("Profile", "Body 1"), "", 1, "links to 'Body', FreeCAD 'Origin'"),
    ("a sub-element name", set_attribute("Profile.Sub", ["Face2"]), "", 1, "Profile.Sub"),
    ("a rotation beyond the tolerance",
     set_attribute("Placement", [1.0, 2.0, 3.0, 0.0, 0.0, 0.70710678, 0.7071067811865476]), "", 1, "rotation"),
    ("a base off by a little", set_attribute("Placement", [1.0, 2.0, 3.0000000000001] + Q), "", 1, "base 2"),
    ("angle and axis not the rotation", set_attribute("Placement", [1.0, 2.0, 3.0] + Q + [1.0, 0.0, 0.0, 1.0]), "", 1,
     "angle and axis"),
    ("a map entry", set_attribute("Material", ["Name", "Iron"]), "", 1, "Iron"),
    ("an expression", set_attribute("ExpressionEngine", ["Length", "3 mm"]), "", 1, "3 mm"),
    ("a map as keys and values", set_attributes(Material=["Name"], Material__Values=["Steel"]), "", 0, "0 not listed"),
    ("a map's value", set_attributes(Material=["Name"], Material__Values=["Iron"]), "", 1, "Iron"),
    ("a map's keys without values", set_attributes(Material=["Name"], Material__Values=[]), "", 1, "1 keys for 0"),
    ("expressions as paths and texts", set_attributes(ExpressionEngine=["Length"],
                                                      ExpressionEngine__Expressions=["2 * 5 mm"]), "", 0, "0 not listed"),
    ("an expression's text", set_attributes(ExpressionEngine=["Length"], ExpressionEngine__Expressions=["2 mm"]), "",
     1, "2 mm"),
    ("an enumeration's name beside its index", set_attributes(Type__Name="Length"), "", 0, "0 not listed"),
    ("an enumeration's wrong name beside its index", set_attributes(Type__Name="UpToLast"), "", 1, "UpToLast"),
    ("the proxy class", set_attributes(Proxy="pads.Pad"), "", 0, "0 not listed"),
    ("another proxy class", set_attributes(Proxy="pads.OldPad"), "", 1, "OldPad"),
    ("an attribute FreeCAD lacks", set_attribute("Member", []), "", 1, "no such property (extra)"),
    ("an attribute FreeCAD lacks, listed", set_attribute("Member", []),
     "| `doc*` | `PartDesign::*` | `Member` | extra | an older name |\n", 0, "1 listed, 0 not listed"),
    ("a father that is not FreeCAD's", set_father("X_Axis", "Body 1"), "", 1, "father Body, FreeCAD Origin"),
    ("no father where FreeCAD has one", set_father("Origin", None), "", 1, "father None, FreeCAD Body"),
    ("a stale known difference", lambda m: None, "| `*` | `*` | `Nothing` | value | gone |\n", 0, "no longer occurs"),
    ("a feature missing", lambda m: m["features"].pop(), "", 1, "has no feature (missing)"),
]


def main():
    failures = 0
    for what, edit, known, status, text in CASES:
        code, output = run(changed(edit), known)
        if code != status or text not in output:
            failures += 1
            print("FAIL %s: exit %d (wanted %d), wanted %r in:\n%s" % (what, code, status, text, output))
        else:
            print("ok   %s" % what)
    code, output = run(MODEL, "| `*` | `*` | `*` | sideways | no such check |\n")
    if code == 0 or "a known difference needs" not in output:
        failures += 1
        print("FAIL a malformed known difference is accepted:\n" + output)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
