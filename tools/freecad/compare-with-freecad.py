#!/usr/bin/env python3
"""Holds the model files that `qor-model import` wrote against what FreeCAD itself holds.

    compare-with-freecad.py --dump DUMP.json --pairs PAIRS.txt --differences docs/REAL-MODELS.md
                            [--counts COUNTS.json] [--verbose]

DUMP.json is what tools/freecad/dump-documents.py wrote (run by freecadcmd); PAIRS.txt holds one
line per document, "<document key><TAB><model file>", the key as in the dump. For every feature
that stands for a FreeCAD object (its name is the object's Name) the comparison checks its type,
every value it holds against the value of FreeCAD's property (links by the Name of the object they
reach, sub-element names, enumerations by index or name, placements within a tolerance, lists
element for element) and its father against the object FreeCAD places it under. A difference
fails unless the table of known differences in the differences document lists it (see
KnownDifferences); a listed difference that no longer occurs is reported, so that the list shrinks
with the import.
"""
import argparse
import fnmatch
import json
import math
import re
import sys
from collections import Counter, defaultdict

# FreeCAD keeps rotations as unit quaternions and normalises the file's four numbers when it opens
# a document (0.707106781187 becomes 0.7071067811865841); bases and every other real are exact.
PLACEMENT_TOLERANCE = 1e-12

LINK_TYPES_WITH_SUBS = ("LinkSub", "LinkSubList")


def is_link_type(kind):
    return kind.startswith("App::PropertyLink") or kind.startswith("App::PropertyXLink")


def real(value):
    """A real of either file: the model files and the dump spell NaN and the infinities as text."""
    if isinstance(value, str):
        return {"NaN": math.nan, "Infinity": math.inf, "-Infinity": -math.inf}.get(value, value)
    return value


def same_real(a, b, tolerance=0.0):
    a, b = real(a), real(b)
    if not isinstance(a, (int, float)) or not isinstance(b, (int, float)) or isinstance(a, bool) or isinstance(b, bool):
        return False
    if math.isnan(a) or math.isnan(b):
        return math.isnan(a) and math.isnan(b)
    return a == b if tolerance == 0 else abs(a - b) <= tolerance


class Verdict:
    """The outcome of one comparison: exact, within the tolerance, or a difference (with words)."""

    def __init__(self, exact=True, within=False, why=""):
        self.exact, self.within, self.why = exact, within, why

    @property
    def ok(self):
        return self.exact or self.within


EXACT = Verdict()


def differ(why):
    return Verdict(exact=False, why=why)


def compare_plain(model, freecad):
    """Scalars and lists of scalars: equal as JSON values, reals as reals."""
    if isinstance(freecad, dict) and set(freecad) == {"value", "unit"}:  # a quantity: its value in FreeCAD's units
        freecad = freecad["value"]
    if isinstance(freecad, list) and isinstance(model, list):
        if len(model) != len(freecad):
            return differ("%d elements, FreeCAD %d" % (len(model), len(freecad)))
        for position, (m, f) in enumerate(zip(model, freecad)):
            verdict = compare_plain(m, f)
            if not verdict.ok:
                return differ("element %d: %s" % (position, verdict.why))
        return EXACT
    if isinstance(freecad, bool) or isinstance(model, bool):
        return EXACT if model is freecad or model == freecad and type(model) is type(freecad) else differ(
            "%r, FreeCAD %r" % (model, freecad))
    if isinstance(freecad, (int, float)) or isinstance(real(freecad), float):
        return EXACT if same_real(model, freecad) else differ("%r, FreeCAD %r" % (model, freecad))
    return EXACT if model == freecad else differ("%r, FreeCAD %r" % (model, freecad))


def quaternion_of_axis_angle(angle, axis):
    norm = math.sqrt(sum(c * c for c in axis)) or 1.0
    s = math.sin(angle / 2) / norm
    return [axis[0] * s, axis[1] * s, axis[2] * s, math.cos(angle / 2)]


def compare_placement(model, freecad):
    """A placement as numbers: [Px Py Pz Q0 Q1 Q2 Q3] with, in the newer files, [A Ox Oy Oz] after
    them, or a member form {"base": [...], "quaternion": [...]} (or "rotation")."""
    if isinstance(model, dict):
        base = model.get("base", model.get("position"))
        quaternion = model.get("quaternion", model.get("rotation"))
        extra = None
    elif isinstance(model, list) and len(model) in (7, 11):
        base, quaternion, extra = model[:3], model[3:7], model[7:] or None
    else:
        return differ("a placement of %s numbers" % (len(model) if isinstance(model, list) else "no"))
    verdict = EXACT
    for position, (m, f) in enumerate(zip(base, freecad["base"])):
        if not same_real(m, f):
            return differ("base %d: %r, FreeCAD %r" % (position, m, f))
    # q and -q are one rotation.
    fq = freecad["quaternion"]
    for sign in (1, -1):
        if all(same_real(m, sign * f) for m, f in zip(quaternion, fq)):
            break
    else:
        if not any(all(same_real(m, sign * f, PLACEMENT_TOLERANCE) for m, f in zip(quaternion, fq)) for sign in (1, -1)):
            return differ("rotation %r, FreeCAD %r" % (quaternion, fq))
        verdict = Verdict(exact=False, within=True)
    if extra:  # the angle and axis the newer files add must be the same rotation
        q = quaternion_of_axis_angle(real(extra[0]), [real(c) for c in extra[1:]])
        if not any(all(abs(a - sign * b) <= 1e-9 for a, b in zip(q, fq)) for sign in (1, -1)):
            return differ("angle and axis %r are not FreeCAD's rotation %r" % (extra, fq))
    return verdict


def compare_enumeration(model, record):
    """An enumeration: its index, its name, or both (a list [index, name] or a member form)."""
    index, name = record.get("index"), record.get("value")
    if isinstance(model, bool):
        return differ("%r, FreeCAD %r (index %r)" % (model, name, index))
    if isinstance(model, int):
        # Index -1 (no value) FreeCAD shows as no name at all.
        return EXACT if model == index or (index is None and model == -1) else differ(
            "index %r, FreeCAD %r (%r)" % (model, index, name))
    if isinstance(model, str):
        return EXACT if model == name else differ("%r, FreeCAD %r" % (model, name))
    if isinstance(model, dict):
        parts = [model[k] for k in ("index", "name") if k in model]
    elif isinstance(model, list):
        parts = model
    else:
        return differ("an enumeration as %r" % (model,))
    for part in parts:
        verdict = compare_enumeration(part, record)
        if not verdict.ok:
            return verdict
    return EXACT


def compare_link(model, record, name_of):
    """Links by the Name of the feature they reach; a sub-element link's own names apart."""
    kind = record["type"]
    freecad = record.get("value")

    def target(value):
        return None if value is None else name_of.get(value, "?" + str(value))

    if kind.startswith("App::PropertyLinkSubList") or kind.startswith("App::PropertyXLinkSubList"):
        names = [element[0] if isinstance(element, list) else element for element in freecad or []]
    elif "LinkSub" in kind:
        names = freecad[0] if isinstance(freecad, list) else freecad
    else:
        names = freecad
    mapped = [target(v) for v in model] if isinstance(model, list) else target(model)
    if isinstance(names, list) and not isinstance(mapped, list):
        mapped = [mapped] if mapped is not None else []
    # FreeCAD gives a sub-element list one entry per object and its names in a tuple; the file,
    # and so the import, one entry per name.
    if kind.startswith("App::PropertyLinkSubList") and isinstance(mapped, list) and mapped != names:
        expanded = []
        for element in freecad or []:
            subs = element[1] if isinstance(element, list) and len(element) == 2 else []
            expanded.extend([element[0]] * max(1, len(subs) if isinstance(subs, list) else 1))
        names = expanded
    return EXACT if mapped == names else differ("links to %r, FreeCAD %r" % (mapped, names))


def freecad_subs(record):
    """The sub-element names of a sub-element link, one per link position as the file writes them."""
    value = record.get("value")
    kind = record["type"]
    if value is None:
        return []
    if kind.startswith("App::PropertyLinkSubList") or kind.startswith("App::PropertyXLinkSubList"):
        subs = []
        for element in value:
            names = element[1] if isinstance(element, list) and len(element) == 2 else [""]
            names = names if isinstance(names, list) else [names]
            subs.extend(names or [""])
        return subs
    return list(value[1]) if isinstance(value, list) and len(value) == 2 else []


def compare_map(model, freecad):
    """A map as key and value lists: [k1, v1, k2, v2, ...], {"keys": [...], "values": [...]}, or an object."""
    freecad = freecad or {}
    if isinstance(model, dict) and set(model) >= {"keys", "values"}:
        pairs = dict(zip(model["keys"], model["values"]))
    elif isinstance(model, dict):
        pairs = model
    elif isinstance(model, list) and len(model) % 2 == 0:
        pairs = dict(zip(model[0::2], model[1::2]))
    else:
        return differ("a map as %r" % (model,))
    return EXACT if pairs == freecad else differ("%r, FreeCAD %r" % (pairs, freecad))


def compare_expressions(model, expressions):
    """Expressions as text per property path: ["path", "expression", ...] or [["path", "expression"], ...]."""
    if isinstance(model, dict):
        pairs = sorted(model.items())
    elif isinstance(model, list) and all(isinstance(e, list) for e in model):
        pairs = sorted(tuple(e) for e in model)
    elif isinstance(model, list) and len(model) % 2 == 0:
        pairs = sorted(zip(model[0::2], model[1::2]))
    else:
        return differ("expressions as %r" % (model,))
    wanted = sorted(tuple(e) for e in expressions)
    return EXACT if pairs == wanted else differ("%r, FreeCAD %r" % (pairs, wanted))


# Attribute names the import may give beside a property: "<property>.<facet>".
FACETS = ("Sub", "Name", "Names", "Index", "Keys", "Values", "Class", "Expressions", "Paths")


def compare_attribute(attribute, value, obj, name_of, attributes):
    """The verdict on one attribute of a feature (whose attributes are `attributes`) against the
    FreeCAD object; None when it stands for nothing FreeCAD has (then it is an extra attribute)."""
    properties = obj["properties"]
    record = properties.get(attribute)
    facet = None
    if record is None and "." in attribute:
        base, facet = attribute.rsplit(".", 1)
        record = properties.get(base)
        if record is None or facet not in FACETS:
            return None
    if record is None:
        if attribute in ("Proxy.Class", "ProxyClass", "Proxy"):
            return compare_plain(value, obj.get("proxy"))
        return None
    kind = record["type"]
    base = attribute if facet is None else attribute.rsplit(".", 1)[0]
    if kind == "App::PropertyExpressionEngine":
        # The paths in the attribute and their texts in "<name>.Expressions", element for element;
        # or the pairs in one attribute.
        if facet == "Expressions" or (facet is None and base + ".Expressions" in attributes):
            paths, texts = attributes.get(base, []), attributes.get(base + ".Expressions", [])
            if not isinstance(paths, list) or not isinstance(texts, list) or len(paths) != len(texts):
                return differ("%d expression paths for %d texts" % (len(paths or []), len(texts or [])))
            return compare_expressions([list(pair) for pair in zip(paths, texts)], obj.get("expressions", []))
        if facet is None:
            return compare_expressions(value, obj.get("expressions", []))
        return None
    if kind == "App::PropertyMap" and (facet == "Values" or (facet is None and base + ".Values" in attributes)):
        # The keys in the attribute and their values in "<name>.Values", element for element.
        keys, values = attributes.get(base, []), attributes.get(base + ".Values", [])
        if not isinstance(keys, list) or not isinstance(values, list) or len(keys) != len(values):
            return differ("%d keys for %d values" % (len(keys or []), len(values or [])))
        return compare_map(dict(zip(keys, values)), record.get("value"))
    if "skipped" in record and facet is None and kind != "App::PropertyPythonObject":
        return differ("FreeCAD's %s is not read by the dump" % kind)
    if kind == "App::PropertyPythonObject":
        return compare_plain(value, record.get("class"))
    if facet == "Sub":
        return compare_plain(value, freecad_subs(record))
    if kind.startswith("App::PropertyEnumeration"):
        if facet in ("Names",):
            return compare_plain(value, record.get("enum"))
        if facet == "Name":
            return compare_plain(value, record.get("value"))
        if facet == "Index":
            return compare_enumeration(int(value) if isinstance(value, int) else value, record)
        return compare_enumeration(value, record)
    if facet in ("Keys", "Values") and kind == "App::PropertyMap":
        data = record.get("value") or {}
        return compare_plain(sorted(value), sorted(data.keys() if facet == "Keys" else data.values()))
    if facet is not None:
        return None
    if is_link_type(kind):
        return compare_link(value, record, name_of)
    if kind == "App::PropertyPlacement":
        return compare_placement(value, record["value"])
    if kind == "App::PropertyMap":
        return compare_map(value, record.get("value"))
    if "error" in record:
        return differ("FreeCAD cannot read it: " + record["error"])
    freecad = record.get("value")
    if kind in ("App::PropertyVectorList",) and isinstance(value, list) and value and not isinstance(value[0], list):
        value = [value[i:i + 3] for i in range(0, len(value), 3)]  # flat x y z triples
    return compare_plain(value, freecad)


def freecad_father(obj, objects):
    """The object FreeCAD places `obj` under: its group; else the Origin that lists it among its
    features (axes and planes, whose geometric group is the Body); else its geometric group."""
    tree = obj["tree"]
    if tree.get("parentGroup"):
        return tree["parentGroup"]
    for holder in tree.get("heldBy", []):
        if holder["property"] == "OriginFeatures" and objects.get(holder["object"], {}).get("type") == "App::Origin":
            return holder["object"]
    return tree.get("parentGeoFeatureGroup")


def model_fathers(model):
    """Each feature's father by alias: its `father` member, or the feature whose owned (component)
    attribute holds it."""
    component = defaultdict(set)  # type -> attributes of owned elements
    for startup in model.get("startups", []):
        for attribute in startup.get("attributes", []):
            if "component" in (attribute.get("type"), attribute.get("elementType")):
                component[startup["type"]].add(attribute["name"])
    fathers = {}
    for feature in model["features"]:
        alias = feature.get("alias", feature["name"])
        owned = set(component[feature["type"]])
        owned.update(a["name"] for a in feature.get("added", [])
                     if "component" in (a.get("type"), a.get("elementType")))
        for attribute in owned:
            value = feature.get("attributes", {}).get(attribute)
            for child in value if isinstance(value, list) else [value]:
                if child is not None:
                    fathers.setdefault(child, alias)
    for feature in model["features"]:
        if "father" in feature:
            fathers[feature.get("alias", feature["name"])] = feature["father"]
    return fathers


class KnownDifferences:
    """The table of known differences in the differences document, between the lines
    `<!-- known differences -->` and `<!-- end of known differences -->`:

        | Documents | Object type | Attribute | Check | Reason |

    Documents, object type and attribute are shell patterns (`*` for any); Check is `value`,
    `father`, `type`, `extra` (an attribute FreeCAD's object lacks) or `missing` (a FreeCAD object
    the model lacks)."""

    CHECKS = ("value", "father", "type", "extra", "missing")

    def __init__(self, path):
        self.rows = []
        inside = False
        with open(path, encoding="utf-8") as document:
            for number, line in enumerate(document, 1):
                if line.strip() == "<!-- known differences -->":
                    inside = True
                elif line.strip() == "<!-- end of known differences -->":
                    inside = False
                elif inside and line.startswith("|") and not re.match(r"^\|\s*(Documents|-)", line):
                    cells = [cell.strip().strip("`") for cell in line.strip().strip("|").split("|")]
                    if len(cells) != 5 or cells[3] not in self.CHECKS or not cells[4]:
                        raise SystemExit("%s:%d: a known difference needs five cells, a check of %s and a reason"
                                         % (path, number, "/".join(self.CHECKS)))
                    self.rows.append({"documents": cells[0], "type": cells[1], "attribute": cells[2],
                                      "check": cells[3], "reason": cells[4], "line": number, "used": 0})

    def find(self, document, obj_type, attribute, check):
        for row in self.rows:
            if (row["check"] == check and fnmatch.fnmatchcase(document, row["documents"])
                    and fnmatch.fnmatchcase(obj_type, row["type"]) and fnmatch.fnmatchcase(attribute, row["attribute"])):
                row["used"] += 1
                return row
        return None


def compare_document(key, dump, model, known, report, verbose):
    objects = {obj["name"]: obj for obj in dump["objects"]}
    features = {}
    name_of = {}
    for feature in model["features"]:
        alias = feature.get("alias", feature["name"])
        name_of[alias] = feature["name"]
        name_of.setdefault(feature.get("uuid", ""), feature["name"])
        if feature["name"] in objects and feature["type"] not in ("Part", "FeatureSet"):
            features[feature["name"]] = feature
    fathers = model_fathers(model)
    roots = {f.get("alias", f["name"]) for f in model["features"] if f["type"] in ("Part", "FeatureSet")}
    counts = Counter()

    def difference(obj_type, attribute, check, why):
        row = known.find(key, obj_type, attribute, check)
        counts["listed" if row else "unlisted"] += 1
        if row is None or verbose:
            report.append("%s: %s %s: %s (%s)%s" % (key, obj_type, attribute, why, check,
                                                  "" if row is None else " [listed: %s]" % row["reason"]))

    counts["objects"] = len(objects)
    counts["properties"] = sum(len(obj["properties"]) for obj in objects.values())
    for name, obj in objects.items():
        feature = features.get(name)
        label = "%s (%s)" % (name, obj["type"])
        if feature is None:
            difference(obj["type"], "*", "missing", label + " has no feature")
            continue
        counts["features"] += 1
        if feature["type"] != obj["type"]:
            difference(obj["type"], "*", "type", "%s is a %s" % (label, feature["type"]))
        for attribute, value in feature.get("attributes", {}).items():
            verdict = compare_attribute(attribute, value, obj, name_of, feature.get("attributes", {}))
            if verdict is None:
                counts["extra"] += 1
                difference(obj["type"], attribute, "extra", label + ": FreeCAD's object has no such property")
                continue
            counts["values"] += 1
            if verdict.exact:
                counts["exact"] += 1
            elif verdict.within:
                counts["within tolerance"] += 1
            else:
                difference(obj["type"], attribute, "value", label + ": " + verdict.why)
        # The father: FreeCAD's, or for an object FreeCAD places under nothing, the part's feature
        # set (or nothing, as the older import made it).
        counts["fathers"] += 1
        wanted = freecad_father(obj, objects)
        alias = feature.get("alias", feature["name"])
        have = fathers.get(alias)
        have_name = None if have is None or have in roots else name_of.get(have, have)
        if have_name == wanted:
            counts["fathers agreeing"] += 1
        else:
            difference(obj["type"], "*", "father", "%s: father %s, FreeCAD %s" % (label, have_name, wanted))
    return counts


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--dump", required=True)
    parser.add_argument("--pairs", required=True)
    parser.add_argument("--differences", required=True)
    parser.add_argument("--counts")
    parser.add_argument("--verbose", action="store_true")
    options = parser.parse_args()

    with open(options.dump, encoding="utf-8") as file:
        dump = json.load(file)
    known = KnownDifferences(options.differences)
    report, totals, per_document = [], Counter(), {}
    with open(options.pairs, encoding="utf-8") as pairs:
        for line in pairs:
            if not line.strip():
                continue
            key, path = line.rstrip("\n").split("\t")
            document = dump["documents"].get(key)
            if document is None or "error" in document:
                report.append("%s: FreeCAD did not open it: %s" % (key, (document or {}).get("error", "not in the dump")))
                totals["unlisted"] += 1
                continue
            with open(path, encoding="utf-8") as file:
                model = json.load(file)
            counts = compare_document(key, document, model, known, report, options.verbose)
            per_document[key] = dict(counts)
            totals.update(counts)
    for line in report:
        print(line)
    stale = [row for row in known.rows if row["used"] == 0]
    for row in stale:
        print("note: the known difference of line %d (%s %s %s %s) no longer occurs"
              % (row["line"], row["documents"], row["type"], row["attribute"], row["check"]))
    print("compared with FreeCAD %s: %d documents, %d objects, %d values (%d exact, %d within %g), %d fathers "
          "(%d agreeing), %d extra attributes; differences: %d listed, %d not listed"
          % (dump.get("freecad", "?"), len(per_document), totals["objects"], totals["values"], totals["exact"],
             totals["within tolerance"], PLACEMENT_TOLERANCE, totals["fathers"], totals["fathers agreeing"],
             totals["extra"], totals["listed"], totals["unlisted"]))
    if options.counts:
        with open(options.counts, "w", encoding="utf-8") as file:
            json.dump({"documents": per_document, "totals": dict(totals)}, file, indent=1, sort_keys=True)
    return 1 if totals["unlisted"] else 0


if __name__ == "__main__":
    sys.exit(main())
