"""Checks a PE file's resource section, as objcopy -O binary --only-section=.rsrc wrote it.

    check-resources.py RSRC NAME=VALUE... [--text TEXT...]

Each NAME=VALUE must be a string of the version resource (UTF-16: a name, its
padding, then its value); each TEXT after --text must appear as UTF-8 bytes
(the manifest).
"""
import sys

resources = open(sys.argv[1], "rb").read()
arguments = sys.argv[2:]
texts = arguments[arguments.index("--text") + 1:] if "--text" in arguments else []
strings = arguments[:len(arguments) - len(texts) - (1 if "--text" in arguments else 0)]
for pair in strings:
    name, value = pair.split("=", 1)
    utf16 = (name + "\0").encode("utf-16-le")
    at = resources.find(utf16)
    # The value follows its name within the one String structure (padding only between).
    end = at + len(utf16) + 4 + 2 * len(value) + 2
    if at < 0 or resources.find((value + "\0").encode("utf-16-le"), at, end) < 0:
        sys.exit(f"no {name} {value!r}")
for text in texts:
    if text.encode() not in resources:
        sys.exit(f"no {text!r}")
