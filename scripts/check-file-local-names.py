#!/usr/bin/env python3
"""Checks that no file-local name is defined in two source files of one target.

Targets compile in unity batches: several sources are pasted into one translation
unit, so two files that each keep a `kTopRight` or a `formatSize` in an anonymous
namespace compile only while their batches keep them apart; one new file can put
them together and break the build. This check finds the names declared at the top
level of the anonymous namespaces of each source (functions, types, constants,
variables, aliases) and reports those that two or more sources of one target share.

The sources of a target come from the build's link graph (LinkGraph.tsv, written by
CMake at configure time). The parser is a practical one over the source text: it
drops comments, string and character literals and preprocessor lines, then walks
the braces.
"""
import os
import re
import sys

# A literal, already emptied to "", is one token: `extern "C" {` must read as such.
TOKEN = re.compile(r"\"\"|[A-Za-z_]\w*|\d[\w.']*|::|->|\S")
IDENTIFIER = re.compile(r"[A-Za-z_]\w*$")
# A macro's invocation (a test, a registration) declares no name of its own.
MACRO = re.compile(r"[A-Z][A-Z0-9_]+$")
TYPE_KEYS = {"struct", "class", "union", "enum"}
SKIPPED_STARTS = {"static_assert", "extern", "friend", "namespace"}


def strip_text(text):
    """The source with comments, literals and preprocessor lines replaced by spaces."""
    out = []
    i = 0
    length = len(text)
    at_line_start = True
    while i < length:
        char = text[i]
        if at_line_start and char == "#":
            while i < length and text[i] != "\n":
                if text[i] == "\\" and i + 1 < length and text[i + 1] == "\n":
                    i += 1
                i += 1
            continue
        if char == "/" and text.startswith("//", i):
            while i < length and text[i] != "\n":
                i += 1
            continue
        if char == "/" and text.startswith("/*", i):
            end = text.find("*/", i + 2)
            i = length if end < 0 else end + 2
            out.append(" ")
            continue
        raw = re.match(r'(?:u8|[uUL])?R"([^(\s]*)\(', text[i:i + 24]) if char in 'uULR' else None
        if raw and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            end = text.find(")" + raw.group(1) + '"', i + raw.end())
            i = length if end < 0 else end + len(raw.group(1)) + 2
            out.append('""')
            continue
        if char == '"' or (char == "'" and not (i > 0 and text[i - 1].isalnum())):
            quote = char
            i += 1
            while i < length and text[i] != quote and text[i] != "\n":
                i += 2 if text[i] == "\\" else 1
            i += 1
            out.append('""')
            continue
        if char == "\n":
            at_line_start = True
        elif not char.isspace():
            at_line_start = False
        out.append(char)
        i += 1
    return "".join(out)


def skip_balanced(tokens, index, opening, closing):
    """The index just past the bracket that closes the one at `index`."""
    depth = 0
    while index < len(tokens):
        if tokens[index] == opening:
            depth += 1
        elif tokens[index] == closing:
            depth -= 1
            if depth == 0:
                return index + 1
        index += 1
    return index


def skip_template_header(statement):
    """The statement without its leading `template <...>` (angle brackets balanced)."""
    while statement and statement[0] == "template" and len(statement) > 1 and statement[1] == "<":
        depth = 0
        for index in range(1, len(statement)):
            if statement[index] == "<":
                depth += 1
            elif statement[index] == ">":
                depth -= 1
                if depth == 0:
                    statement = statement[index + 1:]
                    break
        else:
            return []
    return statement


def skip_attributes(statement):
    while len(statement) > 1 and statement[0] == "[" and statement[1] == "[":
        statement = statement[skip_balanced(statement, 0, "[", "]"):]
    return statement


def at_depth_zero(statement):
    """Yields (index, token) of the statement's tokens outside (), <> and []."""
    depth = 0
    for index, token in enumerate(statement):
        if token in "([":
            depth += 1
        elif token in ")]":
            depth -= 1
        elif depth == 0:
            yield index, token


def function_call_index(statement):
    """The index of the first top-level "(" with no "=" before it, or None."""
    for index, token in enumerate(statement):
        if token == "=":
            return None
        if token == "(":
            return index
    return None


def unnamed_type_bodies_dropped(statement):
    """The statement with `struct {…}` of a variable's own type read as one type name."""
    result = []
    index = 0
    while index < len(statement):
        if statement[index] in TYPE_KEYS:
            body = index + 1
            if body < len(statement) and IDENTIFIER.match(statement[body]):
                body += 1
            if body < len(statement) and statement[body] == "{":
                result.append("type")
                index = body + 1
                continue
        result.append(statement[index])
        index += 1
    return result


def declared_names(statement):
    """The names a namespace-scope declaration (braced bodies removed) introduces."""
    statement = skip_attributes(skip_template_header(statement))
    if not statement or statement[0] in SKIPPED_STARTS:
        return []
    if statement[0] == "using":
        if len(statement) > 2 and IDENTIFIER.match(statement[1]) and statement[2] == "=":
            # An alias may be repeated when it names the same type; its text tells them apart.
            return [(statement[1], " ".join(statement[3:]))]
        return []
    if statement[0] == "typedef":
        if "(" in statement and statement[statement.index("(") + 1:statement.index("(") + 2] == ["*"]:
            position = statement.index("(") + 2
            return [statement[position]] if position < len(statement) else []
        names = [token for token in statement[1:] if IDENTIFIER.match(token)]
        return names[-1:]
    if statement[0] in TYPE_KEYS:
        rest = statement[1:]
        if statement[0] == "enum" and rest and rest[0] in ("class", "struct"):
            rest = rest[1:]
        rest = skip_attributes(rest)
        if rest and IDENTIFIER.match(rest[0]):
            return [rest[0]]
        return []
    statement = unnamed_type_bodies_dropped(statement)
    call = function_call_index(statement)
    if call is not None:
        before = statement[call - 1] if call > 0 else ""
        qualified = call > 1 and statement[call - 2] in ("operator", "::", "~")
        if not IDENTIFIER.match(before) or MACRO.match(before) or qualified:
            return []
        return [before]
    names = []
    declarator = []
    # The first declarator carries the type; later ones may be a bare name.
    least = 2
    for _, token in at_depth_zero(statement + [","]):
        if token == ",":
            candidates = []
            for each in declarator:
                if each in ("=", "{", "["):
                    break
                candidates.append(each)
            # A qualified name (`Type::member = …`) defines a member of a class, not a local name.
            qualified = len(candidates) > 1 and candidates[-2] == "::"
            if len(candidates) >= least and IDENTIFIER.match(candidates[-1]) and not qualified:
                names.append(candidates[-1])
            declarator = []
            least = 1
        else:
            declarator.append(token)
    return names


class FileLocalNames:
    """Walks a file's tokens, collecting the names declared in anonymous namespaces (with the
    aliased text of a `using` alias, None for any other name)."""

    def __init__(self, tokens):
        self.tokens = tokens
        self.names = {}

    def collect(self):
        self._walk(0, [], False)
        return self.names

    def _walk(self, index, scope, local):
        """Walks declarations from `index` up to the brace that closes this scope."""
        statement = []
        tokens = self.tokens
        while index < len(tokens):
            token = tokens[index]
            if token == "}":
                return index + 1
            if token == ";":
                self._declare(statement, scope, local)
                statement = []
                index += 1
                continue
            if token == "namespace" and not statement:
                index = self._enter_namespace(index, scope, local)
                continue
            if token == "{":
                if statement[:2] == ["extern", '""']:
                    # Names of another language's linkage are one entity in every file.
                    index = self._walk(index + 1, scope, False)
                    statement = []
                    continue
                end = skip_balanced(tokens, index, "{", "}")
                if self._is_function_body(statement):
                    self._declare(statement, scope, local)
                    statement = []
                else:
                    statement.append("{")
                index = end
                continue
            statement.append(token)
            index += 1
        return index

    def _enter_namespace(self, index, scope, local):
        tokens = self.tokens
        name = []
        index += 1
        while index < len(tokens) and tokens[index] not in ("{", ";", "="):
            name.append(tokens[index])
            index += 1
        if index >= len(tokens) or tokens[index] != "{":
            while index < len(tokens) and tokens[index] != ";":
                index += 1
            return index + 1
        named = [part for part in name if IDENTIFIER.match(part) and part != "inline"]
        if named:
            return self._walk(index + 1, scope + named, local)
        return self._walk(index + 1, scope + ["(anonymous)"], True)

    @staticmethod
    def _is_function_body(statement):
        statement = skip_attributes(skip_template_header(statement))
        if not statement or statement[0] in TYPE_KEYS or statement[0] in ("using", "typedef"):
            return False
        return function_call_index(statement) is not None

    def _declare(self, statement, scope, local):
        if not local:
            return
        for name in declared_names(statement):
            aliased = None
            if isinstance(name, tuple):
                name, aliased = name
            qualified = "::".join([part for part in scope if part != "(anonymous)"] + [name])
            self.names[qualified] = aliased


def file_local_names(path):
    with open(path, encoding="utf-8", errors="replace") as source:
        tokens = TOKEN.findall(strip_text(source.read()))
    return FileLocalNames(tokens).collect()


def target_sources(graph_path):
    """Maps each target to its C++ source files, from the link graph."""
    targets = {}
    with open(graph_path, encoding="utf-8") as graph:
        for line in graph:
            fields = line.rstrip("\n").split("\t")
            # The seventh field, a target's layer, is optional.
            if len(fields) not in (6, 7):
                continue
            target, _, folder, sources = fields[:4]
            paths = [os.path.normpath(os.path.join(folder, source))
                     for source in sources.split("|") if source]
            targets[target] = sorted(path for path in paths if path.endswith(".cpp"))
    return targets


def repetitions(root, graph_path):
    """Lines naming each file-local name that two or more sources of one target define."""
    found = []
    names_of_file = {}
    for target, sources in sorted(target_sources(graph_path).items()):
        files_of_name = {}
        for source in sources:
            if source not in names_of_file:
                names_of_file[source] = file_local_names(source) if os.path.isfile(source) else {}
            for name, aliased in names_of_file[source].items():
                files_of_name.setdefault(name, []).append((os.path.relpath(source, root), aliased))
        for name, definitions in sorted(files_of_name.items()):
            files = [path for path, _ in definitions]
            aliases = {aliased for _, aliased in definitions}
            if len(files) > 1 and not (len(aliases) == 1 and None not in aliases):
                found.append(f"{target}: {name} is file-local in {len(files)} files: {', '.join(files)}")
    return found


def main():
    if len(sys.argv) != 3:
        print("usage: check-file-local-names.py <source folder> <LinkGraph.tsv>")
        return 2
    root = os.path.abspath(sys.argv[1])
    found = repetitions(root, sys.argv[2])
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} file-local names are defined in more than one file of a target; "
              "give each a specific name or one shared definition")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
