#!/usr/bin/python3
"""One self-contained HTML page from the Markdown pages of the method reference.

    reference_html.py <version> <output.html> <folder>      (README.md, installing.md, then the others by name)
    reference_html.py <version> <output.html> <page.md>...  (in the order given)

The pages follow one another, each in a section of its own; links between them
(`TextToolsPlugin.md#hexstring`) become links within the page, and the ids of each page's headings are
prefixed with its name so that no two pages clash. Text outside code is text: a tag written in a page
is shown as written, never passed on as markup. The page needs nothing else: the style is inline,
pictures are embedded as data URLs, and a link to a file outside the pages keeps its text only (the
file is not beside the page). A picture that is missing is named on standard error and shown as its
description. A `check` block is shown as a table of its calls and what they give.
Uses Debian's python3-markdown (scripts/setup.sh package).
"""
import base64
import html
import pathlib
import re
import sys

import markdown

STYLE = """
body { font: 15px/1.5 system-ui, sans-serif; max-width: 60em; margin: 2em auto; padding: 0 1em; color: #222; }
nav { border-bottom: 1px solid #ccc; padding-bottom: 1em; }
section { border-bottom: 1px solid #ccc; padding-bottom: 1em; }
code, pre { font-family: ui-monospace, monospace; font-size: 0.92em; background: #f4f4f4; }
code { white-space: pre-wrap; }  /* an example's blanks are part of it */
pre { padding: 0.6em; overflow-x: auto; }
table { border-collapse: collapse; margin: 0.6em 0; }
th, td { border: 1px solid #ccc; padding: 0.2em 0.5em; vertical-align: top; text-align: left; }
"""


def github_slugs():
    """Heading ids as GitHub makes them, which is what links written for the Markdown pages use: a
    heading whose id came before gets -1, -2, ... (the toc extension's own rule would append _1)."""
    seen = {}

    def slug(value, separator):
        value = re.sub(r"[^\w\- ]", "", value.strip().lower()).replace(" ", separator)
        count = seen.get(value, 0)
        seen[value] = count + 1
        return f"{value}-{count}" if count else value

    return slug


def text_only_markdown(slugify):
    """The pages' Markdown with no raw HTML: a tag written in the text (an example's "<b>" outside
    code) is shown as written, escaped, instead of reaching the page as markup."""
    converter = markdown.Markdown(extensions=["tables", "fenced_code", "sane_lists", "toc"],
                                  extension_configs={"toc": {"slugify": slugify}})
    converter.preprocessors.deregister("html_block")
    converter.inlinePatterns.deregister("html")
    return converter


PICTURE_TYPES = {".png": "image/png", ".jpg": "image/jpeg", ".jpeg": "image/jpeg", ".gif": "image/gif",
                 ".svg": "image/svg+xml"}


CONTROL_NAMES = {0x00: "NUL", 0x09: "TAB", 0x0A: "LF", 0x0D: "CR", 0x7F: "DEL"}


def readable_bytes(gives):
    """Bytes stated in hex under a text tag (ascii:hex:6162630D0A) as the text they hold, each control
    byte named in brackets (abc[CR][LF]), or None when the value is not such or holds no text."""
    match = re.match(r"(ascii|utf8):hex:([0-9A-Fa-f]+)(\s|$)", gives)
    if not match or len(match.group(2)) % 2:
        return None
    try:
        text = bytes.fromhex(match.group(2)).decode("utf-8")
    except ValueError:
        return None
    named = (f"[{CONTROL_NAMES.get(ord(c), f'&h{ord(c):02X}')}]" if ord(c) < 0x20 or ord(c) == 0x7F else c for c in text)
    return html.escape("".join(named))


def check_tables(body):
    """Each `check` block (one call a line, `->`, what it gives; run by the reference test) as a small
    table of calls and results. The block's text is escaped already, as code is; bytes stated in hex under
    a text tag are shown as their text too."""
    def table(match):
        rows = []
        for line in match.group(1).splitlines():
            call, arrow, gives = line.partition(" -&gt; ")
            if line.strip():
                readable = readable_bytes(html.unescape(gives.strip()))
                shown = f"<code>{gives.strip()}</code>" + (f" (<code>{readable}</code>)" if readable else "")
                rows.append(f"<tr><td><code>{call.strip()}</code></td><td>{shown}</td></tr>\n")
        return ("<table>\n<thead>\n<tr><th>checked call</th><th>gives</th></tr>\n</thead>\n<tbody>\n"
                + "".join(rows) + "</tbody>\n</table>")

    return re.sub(r'<pre><code class="language-check">(.*?)</code></pre>', table, body, flags=re.S)


def embed_pictures(body, folder):
    def embed(match):
        tag, source = match.group(0), html.unescape(match.group(1))
        picture = folder / source
        kind = PICTURE_TYPES.get(picture.suffix.lower())
        if ":" in source or kind is None or not picture.is_file():
            print(f"reference_html.py: {picture}: no such picture, shown as its description", file=sys.stderr)
            alt = re.search(r'\balt="([^"]*)"', tag)
            return f"<em>[{alt.group(1) if alt else source}]</em>"
        data = base64.b64encode(picture.read_bytes()).decode("ascii")
        return tag.replace(match.group(1), f"data:{kind};base64,{data}")

    return re.sub(r'<img\b[^>]*\bsrc="([^"]+)"[^>]*>', embed, body)


def convert(path, stems):
    stem = path.stem
    body = text_only_markdown(github_slugs()).convert(path.read_text(encoding="utf-8"))

    body = re.sub(r'\bid="([^"]+)"', lambda m: f'id="{stem}-{m.group(1)}"', body)

    def local_link(match):
        target = match.group(1)
        if target.startswith("#"):
            return f'href="#{stem}-{target[1:]}"'
        page, _, fragment = target.partition("#")
        if page in stems:
            other = stems[page]
            return f'href="#{other}-{fragment}"' if fragment else f'href="#page-{other}"'
        return match.group(0)

    body = re.sub(r'href="([^":]+)"', local_link, body)
    # What is still a relative link leads out of the pages: its text stays, the link goes.
    body = re.sub(r'<a href="(?!#)[^":]*">(.*?)</a>', r"\1", body, flags=re.S)
    body = check_tables(body)
    body = embed_pictures(body, path.parent)
    heading = re.search(r"<h1[^>]*>(.*?)</h1>", body, re.S)
    title = re.sub(r"<[^>]+>", "", heading.group(1)) if heading else stem
    return stem, title, body


def pages_of(folder):
    """The pages of a reference folder in the order of the page: the index, installing, then by name."""
    first = ["README.md", "installing.md"]
    return [folder / name for name in first if (folder / name).is_file()] + \
        sorted(page for page in folder.glob("*.md") if page.name not in first)


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    version, output = sys.argv[1], pathlib.Path(sys.argv[2])
    pages = [pathlib.Path(p) for p in sys.argv[3:]]
    if len(pages) == 1 and pages[0].is_dir():
        pages = pages_of(pages[0])
    stems = {page.name: page.stem for page in pages}
    converted = [convert(page, stems) for page in pages]

    title = f"QZR plug-ins {version}: method reference"
    parts = [f"<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
             f"<title>{html.escape(title)}</title>\n<style>{STYLE}</style>\n</head>\n<body>\n"
             f"<nav>\n<p><strong>{html.escape(title)}</strong></p>\n<ul>\n"]
    parts += [f'<li><a href="#page-{stem}">{page_title}</a></li>\n' for stem, page_title, _ in converted]
    parts.append("</ul>\n</nav>\n")
    parts += [f'<section id="page-{stem}">\n{body}\n</section>\n' for stem, _, body in converted]
    parts.append("</body>\n</html>\n")
    output.write_text("".join(parts), encoding="utf-8")


if __name__ == "__main__":
    main()
