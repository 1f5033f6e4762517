"""The man page against the tool: the options of `tavrel --help`, the names
the default price column goes by and the names a symbol column goes by
(both in the table of pricefile/HeaderWords.cpp; the latter listed by --help
too) and the exit
statuses of the help's footer must each be on the page, and nothing else;
the help and the page both say that a symbol column is also found by content.

usage: check_man_page.py TAVREL MAN_PAGE HEADER_WORDS_CPP
"""
import codecs
import re
import subprocess
import sys


def section(lines, title):
    out, inside = [], False
    for line in lines:
        if line.startswith('.SH '):
            inside = line[4:].strip().strip('"') == title
        elif inside:
            out.append(line)
    return out


def unroff(text):
    return text.replace('\\-', '-').replace('\\fB', '').replace('\\fI', '').replace('\\fR', '')


def man_options(lines):
    # The tag line after each .TP of OPTIONS.
    tags = [lines[i + 1] for i, line in enumerate(lines) if line == '.TP' and i + 1 < len(lines)]
    return {name for tag in tags for name in re.findall(r'(?<![\w-])--?[a-z][a-z-]*', unroff(tag))}


def help_options(text):
    block = text.split('\nOptions:\n', 1)[1].split('\n\n', 1)[0]
    names = set()
    for line in block.splitlines():
        if line.startswith('  -'):
            names.update(re.findall(r'(?<![\w-])--?[a-z][a-z-]*', line.split()[0]))
    return names


def man_close_names(options):
    # The bold names of the --column entry, less options, marks and `*`.
    start = next(i for i, line in enumerate(options) if line.startswith('.BI \\-\\-column'))
    end = next(i for i in range(start + 1, len(options)) if options[i] == '.TP')
    text = '\n'.join(options[start + 1:end])
    names = set()
    for bold in re.findall(r'\\fB(.*?)\\fR', text):
        name = unroff(bold).strip()
        if name.startswith('-') or name == '*':
            continue
        if name.startswith('<') and name.endswith('>'):
            name = name[1:-1]
        names.add(name.lower())
    return names


def table_words(source, uses):
    # The words of the table's rows that take part in any of `uses`.
    words = set()
    for row in re.finditer(r'\{("(?:[^"\\]|\\.)*"),\s*Names::\w+,\s*Language::\w+,\s*([^}]*)\}', source):
        if set(re.findall(r'k\w+', row.group(2))) & uses:
            words.add(codecs.escape_decode(row.group(1)[1:-1].encode())[0].decode('utf-8').lower())
    return words


def code_close_names(source):
    # Every word the default's ranking compares a header name with.
    return table_words(source, {'kCloseName', 'kAdjustedCloseName', 'kOtherCloseName'})


def man_entry(options, tag):
    start = next(i for i, line in enumerate(options) if line.startswith(tag))
    end = next((i for i in range(start + 1, len(options)) if options[i] == '.TP'), len(options))
    return '\n'.join(options[start + 1:end])


def man_symbol_names(options):
    # The bold names of the --by entry, less options and none.
    entry = man_entry(options, '.BI \\-\\-by')
    names = {unroff(bold).strip().lower() for bold in re.findall(r'\\fB(.*?)\\fR', entry)}
    return {name for name in names if not name.startswith('-') and name != 'none'}


def help_by(text):
    return next(line for line in text.splitlines() if line.startswith('  --by '))


def help_symbol_names(text):
    listed = re.search(r'a column named (.*?)(?:, else|\))', help_by(text)).group(1)
    return {name.strip().lower() for name in re.split(r',| or ', listed) if name.strip()}


def code_symbol_names(source):
    return table_words(source, {'kSymbolName'})


# Both say that a column whose values repeat while the dates repeat across
# them is a symbol column whatever its name.
def by_content(text):
    found = re.search(r'repeat while the dates repeat across them', ' '.join(text.split()))
    return {'by content'} if found else set()


def help_statuses(text):
    block = text.split('\nExit status:\n', 1)[1]
    return {m.group(1) for m in re.finditer(r'^  (\d+(?:\+n)?) ', block, re.M)}


def man_statuses(lines):
    return {lines[i + 1][3:].strip() for i, line in enumerate(lines)
            if line == '.TP' and i + 1 < len(lines) and lines[i + 1].startswith('.B ')}


def main():
    tavrel, man_path, words_path = sys.argv[1:4]
    help_text = subprocess.run([tavrel, '--help'], check=True, capture_output=True, text=True).stdout
    with open(man_path, encoding='utf-8') as f:
        man = f.read().splitlines()
    with open(words_path, encoding='utf-8') as f:
        words = f.read()
    options = section(man, 'OPTIONS')
    checks = [
        ('option', help_options(help_text), man_options(options)),
        ('default column name', code_close_names(words), man_close_names(options)),
        ('symbol column name', code_symbol_names(words), man_symbol_names(options)),
        ('symbol column name in --help', code_symbol_names(words), help_symbol_names(help_text)),
        ('--by by content', by_content(help_by(help_text)),
         by_content(unroff(man_entry(options, '.BI \\-\\-by')))),
        ('exit status', help_statuses(help_text), man_statuses(section(man, 'EXIT STATUS'))),
    ]
    failed = False
    for what, tool, page in checks:
        if not tool:
            print(f'no {what} found on the tool\'s side: the check no longer reads it')
            failed = True
        for name in sorted(tool - page):
            print(f'{what} {name!r} is missing from the man page')
            failed = True
        for name in sorted(page - tool):
            print(f'{what} {name!r} is on the man page but not in the tool')
            failed = True
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
