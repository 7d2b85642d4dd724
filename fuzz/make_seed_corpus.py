#!/usr/bin/env python3
"""Writes the seed corpus of the service fuzzer (fuzz/corpus/*.bin); see ServiceFuzzer.cpp for the
input format. Each seed runs every row of the service table once, with one kind of argument
replaced, so that the fuzzer starts from inputs that reach every service and every bad input."""
import os

ROWS = 106          # rows of the service table (more rows are reached by mutation; fewer: modulo)
POOL = 14           # objects of the model (ServiceModel::Objects), without extra features
NULL_PICK = POOL    # the pick after the last object is a null pointer
PLAIN_PICK = 13     # the object that offers nothing
WEIRD_NAMES = range(15, 27)
INDEXES = range(0, 9)

HERE = os.path.dirname(os.path.abspath(__file__))


def steps(argument_bytes):
    """Every row once: row, mask, interface flag, then the choice bytes of the arguments."""
    out = bytearray()
    for row in range(ROWS):
        mask, more, choices = argument_bytes(row)
        out += bytes([row, mask, more]) + bytes(choices)
    return out


def seed(name, model, fault, body):
    with open(os.path.join(HERE, "corpus", name + ".bin"), "wb") as f:
        f.write(bytes(model) + bytes(fault) + bytes(body))


NO_EXTRAS = [0]
NO_FAULT = [0]

seed("every-service", NO_EXTRAS, NO_FAULT, steps(lambda r: (0, 0, [])))
seed("null-objects", NO_EXTRAS, NO_FAULT, steps(lambda r: (0x03, 0, [NULL_PICK, NULL_PICK])))
seed("objects-that-offer-nothing", NO_EXTRAS, NO_FAULT, steps(lambda r: (0x03, 0, [PLAIN_PICK, PLAIN_PICK])))
seed("odd-names", NO_EXTRAS, NO_FAULT,
     steps(lambda r: (0x04, 0, [list(WEIRD_NAMES)[r % len(WEIRD_NAMES)]])))
seed("odd-indexes", NO_EXTRAS, NO_FAULT, steps(lambda r: (0x08, 0, [list(INDEXES)[r % len(INDEXES)]])))
seed("unbound-outs-and-null-pointers", NO_EXTRAS, NO_FAULT, steps(lambda r: (0x30, 0, [1 + r % 3])))
seed("empty-containers-lists-interfaces", NO_EXTRAS, NO_FAULT,
     steps(lambda r: (0xC0, 0x01, [2, 2, NULL_PICK, PLAIN_PICK, 3])))
# Four extra features: a pad in the part owned by the body, a shape in the other document that
# refers to the pad, a sketch referring to itself through an attribute reference, a body.
seed("grown-model", [4, 0, 0, 1, 2, 1, 1, 0, 3, 2, 0, 3, 4, 3, 0, 2, 5], NO_FAULT,
     steps(lambda r: (0x03, 0, [r % (POOL + 4), (r * 7) % (POOL + 4)])))
seed("raises-at-third-operation", NO_EXTRAS, [0x80, 2], steps(lambda r: (0, 0, [])))
seed("raises-from-first-operation", NO_EXTRAS, [0x82, 0], steps(lambda r: (0, 0, [])))
seed("answers-failure-at-fifth-operation", NO_EXTRAS, [0x81, 4], steps(lambda r: (0, 0, [])))
seed("answers-failures-from-first-operation", NO_EXTRAS, [0x83, 0], steps(lambda r: (0, 0, [])))
