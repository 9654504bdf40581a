#!/usr/bin/env python3
"""Generates src/text/PinyinTable.cpp: the syllable of every GB2312 zone-position code.

Readings come from the Unihan database shipped by Debian's unicode-data package; the code to
character mapping is the GB2312 codec, cross-checked against Unihan's kGB0 field. Run it from
anywhere; it writes the table next to the sources and prints a summary. The build never runs it.

    python3 tools/pinyin/make_pinyin_table.py [--unicode-dir DIR] [--output FILE]
"""

import argparse
import bz2
import os
import string
import subprocess
import sys
import unicodedata

# Reading fields in order of preference: the first reading of the first field present wins
# where a character's reading is not decided by GB2312's own ordering.
READING_FIELDS = ("kMandarin", "kXHC1983", "kTGHZ2013", "kHanyuPinyin", "kHanyuPinlu")

LEVEL1_FIRST, LEVEL1_LAST = 1601, 5589
LEVEL2_FIRST, LEVEL2_LAST = 5601, 8794
MAX_CODE = 9494
# Must equal kSyllableCount in src/text/PinyinTable.h.
HEADER_SYLLABLE_COUNT = 403

# Level-2 syllables spell u-umlaut with GB2312's own pinyin letters; level 1 writes plain U.
LEVEL2_UMLAUT = {"L": b"L\xa8\xb9", "N": b"N\xa8\xb5"}

# Fixed points of the table, checked after generation: the blocks of level 1 and single codes.
LEVEL1_ANCHORS = [
    ("A", 1601, 1602), ("AI", 1603, 1615), ("AN", 1616, 1624), ("ANG", 1625, 1627),
    ("AO", 1628, 1636), ("BA", 1637, 1654), ("BAI", 1655, 1662), ("BI", 1738, None),
    ("BING", 1788, 1802), ("COU", 2053, 2053), ("DAI", 2084, 2101), ("ER", 2288, 2301),
    ("GA", 2433, 2434), ("XIE", 4808, None), ("ZUN", 5580, 5581), ("ZUO", 5582, 5589),
]
CHARACTER_ANCHORS = {"长": "CHANG", "行": "XING", "重": "ZHONG", "乐": "LE"}
LEVEL2_ANCHORS = {5601: "CHU", 5603: "WU", 5604: "GAI", 5605: "NIAN", 5606: "SA",
                  6075: "CI", 6246: "GA", 8737: "KUAN"}


def ValidCodes(first, last):
    return [c for c in range(first, last + 1) if 1 <= c % 100 <= 94]


def CodeBytes(code):
    return bytes([code // 100 + 0xA0, code % 100 + 0xA0])


def Toneless(reading):
    """ASCII upper-case syllable without tone; u-umlaut becomes 'V' for now."""
    out = []
    for ch in unicodedata.normalize("NFD", reading.strip()):
        if ch == "\u0308":
            if not out or out[-1] != "U":
                raise ValueError("umlaut on a letter other than u: %r" % reading)
            out[-1] = "V"
        elif unicodedata.combining(ch):
            continue
        elif "a" <= ch.lower() <= "z":
            out.append(ch.upper())
        else:
            raise ValueError("unexpected letter in reading %r" % reading)
    return "".join(out)


def ReadingsOf(field, value):
    if field == "kMandarin":
        return value.split()
    if field == "kHanyuPinlu":
        return [item.split("(")[0] for item in value.split()]
    # kXHC1983, kTGHZ2013, kHanyuPinyin: "location:reading,reading location:reading".
    readings = []
    for item in value.split():
        readings.extend(item.split(":", 1)[1].split(","))
    return readings


def LoadReadings(unicode_dir):
    """Character -> {field: [toneless syllables in the field's order]}."""
    table = {}
    with bz2.open(os.path.join(unicode_dir, "Unihan_Readings.txt.bz2"), "rt", encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            cp, field, value = line.rstrip("\n").split("\t", 2)
            if field not in READING_FIELDS:
                continue
            syllables = []
            for reading in ReadingsOf(field, value):
                s = Toneless(reading)
                if s not in syllables:
                    syllables.append(s)
            table.setdefault(chr(int(cp[2:], 16)), {})[field] = syllables
    return table


def LoadGb0(unicode_dir):
    """Zone-position code -> character, from Unihan's kGB0 field."""
    mapping = {}
    with bz2.open(os.path.join(unicode_dir, "Unihan_OtherMappings.txt.bz2"), "rt", encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) == 3 and parts[1] == "kGB0":
                mapping[int(parts[2])] = chr(int(parts[0][2:], 16))
    return mapping


def LoadRadicalComponents(unicode_dir, readings):
    """Unified ideographs that stand for radicals and have no dictionary reading of their own."""
    radicals = set()
    with open(os.path.join(unicode_dir, "EquivalentUnifiedIdeograph.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            target = chr(int(line.split(";")[1].strip(), 16))
            fields = readings.get(target, {})
            if "kXHC1983" not in fields and "kTGHZ2013" not in fields:
                radicals.add(target)
    return radicals


def Candidates(fields):
    """(syllable, rank) for every reading; rank is the preference of the first field holding it."""
    seen = {}
    for rank, field in enumerate(READING_FIELDS):
        for s in fields.get(field, []):
            seen.setdefault(s, rank)
    return list(seen.items())


def FewestBlocks(chars, readings):
    """Picks one reading per level-1 character so that syllables never go backwards and the
    number of blocks is smallest; ties go to the more preferred reading. A character none of
    whose readings fits is counted as forced and joins the block it sits in."""
    # Cost of the best choice so far ending in each syllable: (forced, blocks, rank sum),
    # compared in that order. history keeps, per character, syllable -> (cost, previous syllable).
    states = {}
    history = []
    for ch in chars:
        options = [(s.replace("V", "U"), r) for s, r in Candidates(readings.get(ch, {}))]
        new = {}

        def Offer(syllable, cost, back):
            if syllable not in new or cost < new[syllable][0]:
                new[syllable] = (cost, back)

        if not states:
            for s, r in options:
                Offer(s, (0, 1, r), None)
        for prev, cost in states.items():
            forced, blocks, ranks = cost
            for s, r in options:
                if s >= prev:
                    Offer(s, (forced, blocks + (s != prev), ranks + r), prev)
            Offer(prev, (forced + 1, blocks, ranks), prev)
        if not new:
            raise SystemExit("no reading for the first level-1 character %r" % ch)
        history.append(new)
        states = {s: v[0] for s, v in new.items()}
    best = min(states, key=lambda s: states[s])
    chosen = []
    for step in reversed(history):
        chosen.append(best)
        best = step[best][1]
    chosen.reverse()
    forced, blocks, _ = states[chosen[-1]]
    return chosen, forced, blocks


def Level2Spelling(fields):
    """The first reading of the most preferred field, with u-umlaut in GB2312's letters."""
    for field in READING_FIELDS:
        if fields.get(field):
            s = fields[field][0]
            if "V" not in s:
                return s.encode()
            head, tail = s.split("V", 1)
            if head not in LEVEL2_UMLAUT:
                raise SystemExit("u-umlaut after %r in a level-2 reading" % head)
            return LEVEL2_UMLAUT[head] + tail.encode()
    return None


def Check(condition, message, failures):
    if not condition:
        failures.append(message)


def CppString(data):
    out = ""
    after_escape = False
    for b in data:
        c = chr(b)
        if 0x20 <= b < 0x7F and c not in '"\\':
            # A hex escape would swallow a hex digit after it, so that digit is escaped too
            # (splitting the literal instead reads like a missing comma to compilers).
            if after_escape and c in string.hexdigits:
                out += "\\x%02X" % b
                continue
            out += c
            after_escape = False
        else:
            out += "\\x%02X" % b
            after_escape = True
    return '"' + out + '"'


def PackageVersion():
    try:
        return subprocess.run(["dpkg-query", "-W", "-f=${Version}", "unicode-data"],
                              capture_output=True, text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return "unknown"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--unicode-dir", default="/usr/share/unicode")
    parser.add_argument("--output", default=os.path.join(here, "..", "..", "src", "text", "PinyinTable.cpp"))
    args = parser.parse_args()

    readings = LoadReadings(args.unicode_dir)
    gb0 = LoadGb0(args.unicode_dir)
    radicals = LoadRadicalComponents(args.unicode_dir, readings)

    char_of = {}
    for code in ValidCodes(LEVEL1_FIRST, LEVEL2_LAST):
        try:
            ch = CodeBytes(code).decode("gb2312")
        except UnicodeDecodeError:
            continue  # the unassigned tail of zone 55
        if gb0.get(code) != ch:
            raise SystemExit("codec and kGB0 disagree at %d: %r vs %r" % (code, ch, gb0.get(code)))
        char_of[code] = ch

    syllable_of = {}  # code -> bytes
    level1 = [c for c in ValidCodes(LEVEL1_FIRST, LEVEL1_LAST) if c in char_of]
    chosen, forced, blocks = FewestBlocks([char_of[c] for c in level1], readings)
    for code, s in zip(level1, chosen):
        syllable_of[code] = s.encode()

    level2 = [c for c in ValidCodes(LEVEL2_FIRST, LEVEL2_LAST) if c in char_of]
    excluded = [c for c in level2 if char_of[c] in radicals]
    unread = []
    for code in level2:
        if code in excluded:
            continue
        s = Level2Spelling(readings.get(char_of[code], {}))
        if s is None:
            unread.append(code)
        else:
            syllable_of[code] = s

    failures = []
    for name, first, last in LEVEL1_ANCHORS:
        Check(syllable_of.get(first) == name.encode(), "%s does not hold %d" % (name, first), failures)
        Check(syllable_of.get(first - 1 if first % 100 != 1 else first - 7) != name.encode(),
              "%s begins before %d" % (name, first), failures)
        if last is not None:
            codes = ValidCodes(first, last)
            Check(all(syllable_of.get(c) == name.encode() for c in codes),
                  "%s does not hold all of %d..%d" % (name, first, last), failures)
            after = last + 1 if last % 100 != 94 else last + 7
            Check(syllable_of.get(after) != name.encode(), "%s runs past %d" % (name, last), failures)
    code_of = {ch: code for code, ch in char_of.items()}
    for ch, name in CHARACTER_ANCHORS.items():
        Check(syllable_of.get(code_of[ch]) == name.encode(), "%s is not %s" % (ch, name), failures)
    for code, name in LEVEL2_ANCHORS.items():
        Check(syllable_of.get(code) == name.encode(), "%d is not %s" % (code, name), failures)
    if failures:
        raise SystemExit("anchors broken:\n  " + "\n  ".join(failures))

    names = sorted(set(syllable_of.values()))
    if len(names) + 1 != HEADER_SYLLABLE_COUNT:
        raise SystemExit("the table has %d syllables with \"?\"; set kSyllableCount in "
                         "src/text/PinyinTable.h and HEADER_SYLLABLE_COUNT here to it" % (len(names) + 1))
    index = {name: i + 1 for i, name in enumerate(names)}  # 0 is "no syllable"
    version = PackageVersion()
    lines = [
        "// Syllable of every GB2312 zone-position code. Generated by tools/pinyin/make_pinyin_table.py",
        "// from the Unihan database of Debian's unicode-data %s (see PinyinTable.LICENSE); do not edit." % version,
        "#include \"text/PinyinTable.h\"",
        "",
        "namespace pinyin_table {",
        "",
        "const char* const kSyllables[kSyllableCount] = {",
        "    \"?\",",
    ]
    for name in names:
        lines.append("    %s," % CppString(name))
    # Entry code - 1 for codes 1..9494; each row of ten starts at a code ending in 1.
    lines += ["};", "", "const std::uint16_t kSyllableOfCode[kCodeCount] = {"]
    for start in range(1, MAX_CODE + 1, 10):
        if start % 100 == 1:
            lines.append("    // %d" % start)
        row = [str(index.get(syllable_of.get(code), 0)) for code in range(start, min(start + 10, MAX_CODE + 1))]
        lines.append("    " + ", ".join(row) + ",")
    lines += ["};", "", "}  // namespace pinyin_table", ""]
    with open(args.output, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(lines))

    print("unicode-data %s" % version)
    print("level 1: %d characters, %d blocks, %d forced" % (len(level1), blocks, forced))
    print("level 2: %d codes, %d with a syllable, %d radical components, %d without any reading"
          % (len(level2), len(level2) - len(excluded) - len(unread), len(excluded), len(unread)))
    print("syllables: %d" % len(names))
    if unread:
        print("unread: " + " ".join("%d %s" % (c, char_of[c]) for c in unread))
    print("radicals: " + " ".join(char_of[c] for c in excluded))


if __name__ == "__main__":
    sys.exit(main())
