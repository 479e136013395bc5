#!/usr/bin/env python3
"""The editor files in editors/: every keyword of the service's keyword table
is in both grammars under the group of its kind, the TextMate grammar is
valid JSON whose patterns give the expected scopes, and vim loads the syntax
file headless, detects the file type and colours a sample as expected.

Usage: editor-grammars.py SOURCE_DIR
"""
import json
import os
import re
import subprocess
import sys
import tempfile

src = sys.argv[1]
passed = failed = 0


def check(name, ok, detail=""):
    global passed, failed
    if ok:
        passed += 1
        print("ok: " + name)
    else:
        failed += 1
        print("FAILED: " + name + ("\n  " + detail.replace("\n", "\n  ") if detail else ""))


# The keyword table, one row per keyword: {"name", handler, slot, kind, flags, parameter}.
table_text = open(os.path.join(src, "src/config/keywords.cc")).read()
rows = re.findall(r'\{"(\w+)",\s*\w+,\s*-?\w+,\s*(\w+),\s*([^,]+),', table_text)
count = int(re.search(r"kKeywordCount\s*=\s*(\d+)", open(os.path.join(src, "src/config/keywords.h")).read()).group(1))
check("every row of the keyword table is read (%d of kKeywordCount %d)" % (len(rows), count), len(rows) == count)


def kind_of(arg_kind, flags):
    """How an administrator sees a keyword: a block, flow control, a setting
    (applied at once: outside tasks, or on/off for the task), or a command."""
    flags = {f.strip() for f in flags.split("|")}
    if arg_kind == "ArgBlock":
        return "block"
    if "FlowControl" in flags:
        return "flow"
    if "CtxTask" not in flags or arg_kind == "ArgOnOff":
        return "setting"
    return "command"


keywords = [(name, kind_of(arg_kind, flags)) for name, arg_kind, flags in rows]
VIM_GROUP = {"block": "halvoBlock", "flow": "halvoFlow", "setting": "halvoSetting", "command": "halvoCommand"}
TM_SCOPE = {"block": "storage.type.block.halvo", "flow": "keyword.control.flow.halvo",
            "setting": "keyword.other.setting.halvo", "command": "support.function.command.halvo"}
VALUE = {"ArgNone": "", "ArgNumber": "100", "ArgNumberPair": "440,200", "ArgChar": "e", "ArgText": "done %e",
         "ArgOnOff": "on", "ArgBlock": "name {", "ArgDateTime": "2026-01-01 00:00:00", "ArgSeconds": "60",
         "ArgCronSpec": "0 12 * * 1-5", "ArgCondition": "errorlevel 1", "ArgCatchUp": "last",
         "ArgOverlap": "skip", "ArgTimeLimit": "7200"}

# A hand-written file and what its pieces are: (line, text, nth occurrence,
# vim group, TextMate scope).
SAMPLE = r"""# morning jobs ; TODO
waitthreads 2
TASK morning {
  logend ON
  beep 880,0x64
  runapp "C:\Program Files\tool.exe" --quiet
  writetolog 100% done: %e, %% at %T{HH':'mm} \u0041\n
  If errorlevel != 0
    goto Later
  endif
  :later
  ejectdevice d
}
job nightly {
  task morning
  crontime 30 7 * * 1-5
  starttime 2026/01/05T10.30.00
  resumeforrun off
}
nonsense runapp x
job named {
  crontime 0 9 * JAN,jul mon-Fri monday
  crontime @Daily
}
"""
EXPECT = [
    (1, "# morning", 0, "halvoComment", "comment.line.halvo"),
    (2, "waitthreads", 0, "halvoSetting", "keyword.other.setting.halvo"),
    (2, "2", 0, "halvoNumber", "constant.numeric.halvo"),
    (3, "TASK", 0, "halvoBlock", "storage.type.block.halvo"),
    (3, "morning", 0, "halvoBlockName", "entity.name.function.halvo"),
    (3, "{", 0, "halvoBrace", "punctuation.section.block.begin.halvo"),
    (4, "ON", 0, "halvoOnOffWord", "constant.language.boolean.halvo"),
    (5, "0x64", 0, "halvoNumber", "constant.numeric.halvo"),
    (6, '"C:', 0, "halvoQuoted", "string.quoted.double.halvo"),
    (7, "100%", 0, "halvoLogText", None),
    (7, "% done", 0, "halvoLogText", None),
    (7, "%e", 0, "halvoPercent", "constant.other.placeholder.halvo"),
    (7, "%%", 0, "halvoPercent", "constant.other.placeholder.halvo"),
    (7, "%T", 0, "halvoDateCode", "constant.other.placeholder.halvo"),
    (7, "{HH", 0, "halvoPicture", "string.other.picture.halvo"),
    (7, "':'", 0, "halvoPictureQuote", "string.quoted.single.halvo"),
    (7, "\\u0041", 0, "halvoEscape", "constant.character.escape.halvo"),
    (7, "\\n", 0, "halvoEscape", "constant.character.escape.halvo"),
    (8, "If", 0, "halvoFlow", "keyword.control.flow.halvo"),
    (8, "errorlevel", 0, "halvoOperand", "variable.language.operand.halvo"),
    (8, "!=", 0, "halvoOperator", "keyword.operator.comparison.halvo"),
    (9, "Later", 0, "halvoLabelName", "entity.name.label.halvo"),
    (11, ":later", 0, "halvoLabel", "entity.name.label.halvo"),
    (12, "d", 1, "halvoDevice", "constant.character.device.halvo"),
    (13, "}", 0, "halvoBrace", "punctuation.section.block.end.halvo"),
    (14, "nightly", 0, "halvoBlockName", "entity.name.function.halvo"),
    (16, "*", 0, "halvoCronOperator", "keyword.operator.cron.halvo"),
    (16, "1-5", 0, "halvoNumber", "constant.numeric.halvo"),
    (17, "2026/01/05T10.30.00", 0, "halvoDateTime", "constant.other.date-time.halvo"),
    (18, "off", 0, "halvoOnOffWord", "constant.language.boolean.halvo"),
    # A word that is no keyword makes the line none of the language's.
    (20, "runapp", 0, "halvoOther", ""),
    # Names of months and days, in any case, and shortcuts; a longer word is none.
    (22, "JAN", 0, "halvoCronName", "constant.language.cron-name.halvo"),
    (22, "jul", 0, "halvoCronName", "constant.language.cron-name.halvo"),
    (22, "mon", 0, "halvoCronName", "constant.language.cron-name.halvo"),
    (22, "Fri", 0, "halvoCronName", "constant.language.cron-name.halvo"),
    (22, "9", 0, "halvoNumber", "constant.numeric.halvo"),
    (22, "monday", 0, "", None),
    (23, "@Daily", 0, "halvoCronShortcut", "constant.language.cron-shortcut.halvo"),
]


def column(line, text, nth):
    at = -1
    for _ in range(nth + 1):
        at = line.index(text, at + 1)
    return at


# The generated part: each keyword of the table, indented and in upper case.
generated = []
for (name, kind), (_, arg_kind, _) in zip(keywords, rows):
    value = VALUE.get(arg_kind, "x")
    generated.append(("  %s %s" % (name, value), name, kind))
    generated.append(("%s %s" % (name.upper(), value), name.upper(), kind))

# TextMate ------------------------------------------------------------------
grammar_path = os.path.join(src, "editors/textmate/halvo.tmLanguage.json")
try:
    grammar = json.load(open(grammar_path, encoding="utf-8"))
    check("the TextMate grammar is valid JSON", True)
except ValueError as error:
    grammar = None
    check("the TextMate grammar is valid JSON", False, str(error))


def flatten(patterns, repository):
    """The patterns in the order an engine tries them, includes resolved."""
    out = []
    for pattern in patterns:
        if "include" in pattern:
            out += flatten([repository[pattern["include"][1:]]], repository)
        elif "match" in pattern or "begin" in pattern:
            out.append(pattern)
        else:
            out += flatten(pattern.get("patterns", []), repository)
    return out


def scan(patterns, repository, line, start, end, scopes):
    """Scopes the characters line[start:end] as a TextMate engine would for
    one-line rules: at each position the earliest match wins, then the first
    in order. Records, per character, the scope names that cover it."""
    compiled = [(p, re.compile(p.get("match", p.get("begin")))) for p in flatten(patterns, repository)]
    pos = start
    while pos < end:
        best = None
        for pattern, regex in compiled:
            m = regex.search(line, pos, end)
            if m and m.end() > m.start() or (m and "begin" in pattern):
                if best is None or m.start() < best[1].start():
                    best = (pattern, m)
        if best is None:
            return
        pattern, m = best
        for i in range(m.start(), m.end() if "match" in pattern else end):
            if pattern.get("name"):
                scopes[i].append(pattern["name"])
        captures = pattern.get("captures" if "match" in pattern else "beginCaptures", {})
        for group, capture in captures.items():
            if m.group(int(group)) is None:
                continue
            for i in range(m.start(int(group)), m.end(int(group))):
                scopes[i].append(capture["name"])
            if "patterns" in capture:
                scan(capture["patterns"], repository, line, m.start(int(group)), m.end(int(group)), scopes)
        if "begin" in pattern:  # every rule of the language ends with its line
            scan(pattern.get("patterns", []), repository, line, m.end(), end, scopes)
            return
        pos = m.end()


def scope_line(line):
    scopes = [[] for _ in line]
    scan(grammar["patterns"], grammar["repository"], line, 0, len(line), scopes)
    return scopes


if grammar is not None:
    missing = []
    for line, word, kind in generated:
        at = line.index(word)
        got = scope_line(line)[at]
        if TM_SCOPE[kind] not in got:
            missing.append("%s (%s): %s" % (word, kind, got))
    check("every keyword of the table has its kind's scope in the TextMate grammar", not missing, "\n".join(missing))
    wrong = []
    sample_lines = SAMPLE.split("\n")
    for number, text, nth, _, scope in EXPECT:
        line = sample_lines[number - 1]
        got = scope_line(line)[column(line, text, nth)]
        if scope is None:
            if any(s.startswith("constant.") for s in got):
                wrong.append("%d %r: %s, expected no constant" % (number, text, got))
        elif (scope and scope not in got) or (not scope and got):
            wrong.append("%d %r: %s, expected %r" % (number, text, got, scope))
    check("the TextMate grammar scopes the sample's comments, blocks, labels, values and codes", not wrong,
          "\n".join(wrong))

# vim ------------------------------------------------------------------------
DUMP = r"""
let v:errmsg = ''
let s:out = ['filetype ' . &filetype, 'syntax ' . get(b:, 'current_syntax', '')]
for s:place in readfile(g:places)
  let [s:l, s:c] = split(s:place)
  call add(s:out, s:place . ' ' . synIDattr(synID(str2nr(s:l), str2nr(s:c), 1), 'name'))
endfor
call add(s:out, 'errors ' . v:errmsg)
call writefile(s:out, g:result)
"""
with tempfile.TemporaryDirectory() as scratch:
    sample_file = os.path.join(scratch, "halvo.conf")
    all_lines = SAMPLE.split("\n")[:-1] + [line for line, _, _ in generated]
    with open(sample_file, "w") as f:
        f.write("\n".join(all_lines) + "\n")
    places = []
    for number, text, nth, group, _ in EXPECT:
        places.append((number, column(all_lines[number - 1], text, nth) + 1, group, text))
    first = len(SAMPLE.split("\n"))
    for i, (line, word, kind) in enumerate(generated):
        places.append((first + i, line.index(word) + 1, VIM_GROUP[kind], word))
    with open(os.path.join(scratch, "places"), "w") as f:
        f.write("".join("%d %d\n" % (l, c) for l, c, _, _ in places))
    with open(os.path.join(scratch, "dump.vim"), "w") as f:
        f.write(DUMP)
    result = os.path.join(scratch, "result")
    run = subprocess.run(
        ["vim", "-Nu", "NONE", "-i", "NONE", "-es",
         "-c", "set rtp^=" + os.path.join(src, "editors/vim"),
         "-c", "filetype on", "-c", "syntax on",
         "-c", "let g:places = '%s/places' | let g:result = '%s'" % (scratch, result),
         "-c", "edit " + sample_file, "-c", "source " + os.path.join(scratch, "dump.vim"), "-c", "qa!"],
        stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60)
    lines = open(result).read().split("\n") if os.path.exists(result) else []
    check("vim loads the syntax file headless without an error",
          run.returncode == 0 and lines and lines[-2] == "errors " and not run.stdout.strip(),
          "exit %d, output %r %r, %s" % (run.returncode, run.stdout, run.stderr, lines[-2:]))
    check("vim detects halvo.conf as a halvo file and loads its syntax",
          lines[:2] == ["filetype halvo", "syntax halvo"], repr(lines[:2]))
    got = {tuple(map(int, l.split()[:2])): (l.split() + [""])[2] for l in lines[2:-2]}
    wrong = ["%d:%d %r: %r, expected %r" % (l, c, text, got.get((l, c)), group)
             for l, c, group, text in places[:len(EXPECT)] if got.get((l, c)) != group]
    check("vim colours the sample's comments, blocks, labels, values and codes", not wrong, "\n".join(wrong))
    missing = ["%r: %r, expected %r" % (text, got.get((l, c)), group)
               for l, c, group, text in places[len(EXPECT):] if got.get((l, c)) != group]
    check("every keyword of the table has its kind's group in the vim syntax, in any case", not missing,
          "\n".join(missing))

    # File names: what is detected and what is not.
    detected = []
    for name in ["halvo.conf", "weekly.halvo", "other.conf"]:
        r = subprocess.run(["vim", "-Nu", "NONE", "-i", "NONE", "-es",
                            "-c", "set rtp^=" + os.path.join(src, "editors/vim"), "-c", "filetype on",
                            "-c", "edit " + os.path.join(scratch, name),
                            "-c", "call writefile([&filetype], '%s/ft')" % scratch, "-c", "qa!"],
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        detected.append(open(os.path.join(scratch, "ft")).read().strip())
    check("halvo.conf and *.halvo are detected, another .conf is not", detected[:2] == ["halvo", "halvo"]
          and detected[2] != "halvo", repr(detected))

print("%d passed, %d failed" % (passed, failed))
sys.exit(1 if failed else 0)
