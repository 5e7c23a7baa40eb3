#!/usr/bin/python3
"""Checks reference.html as scripts/reference_html.py makes it from the Markdown pages.

    check_reference_html.py <reference folder>  (renders its pages as scripts/package.sh does, then checks)
    check_reference_html.py --html PAGE.html    (checks a page already made)

The page may hold only the elements the generator means to write: the frame (html, head, meta, title,
style, body, nav, section), headings, paragraphs, lists, tables, code and pre, links, pictures
and emphasis (em, strong) that closes in the block where it opened. Markup that reached
the page from the text (a tag written outside code in a page) shows up as an element outside that set,
as emphasis running on past its block, or as an element that is never closed. Every link within the
page (href="#...") must lead to an element with that id. Each fault is printed with its line in the
page; the exit status is 1 when there was one.
"""
import html.parser
import pathlib
import subprocess
import sys
import tempfile

FRAME = {"html", "head", "meta", "title", "style", "body", "nav", "section"}
BLOCKS = {"h1", "h2", "h3", "h4", "h5", "h6", "p", "ul", "ol", "li", "table", "thead", "tbody", "tr", "th", "td",
          "pre"}
INLINE = {"code", "a", "img", "em", "strong"}
EMPTY = {"meta", "img"}
EMPHASIS = {"em", "strong"}
# The blocks that end an emphasis: one that is still open when its block closes ran past it.
EMPHASIS_ENDS = {"p", "li", "td", "th", "h1", "h2", "h3", "h4", "h5", "h6", "pre", "section", "nav"}


class PageChecker(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.faults = []
        self.open = []  # (tag, line) of each element open here
        self.ids = set()
        self.links = []  # (fragment, line)

    def fault(self, text, line=None):
        self.faults.append(f"reference.html:{line or self.getpos()[0]}: {text}")

    def handle_starttag(self, tag, attrs):
        line = self.getpos()[0]
        if tag not in FRAME | BLOCKS | INLINE:
            self.fault(f"<{tag}> is not an element the generator writes (markup in the text?)")
        for name, value in attrs:
            if name == "id" and value:
                self.ids.add(value)
            if name == "href" and value and value.startswith("#"):
                self.links.append((value[1:], line))
        if tag not in EMPTY:
            self.open.append((tag, line))

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)
        if tag not in EMPTY and self.open and self.open[-1][0] == tag:
            self.open.pop()

    def handle_endtag(self, tag):
        line = self.getpos()[0]
        if tag in EMPTY:
            return
        if not any(open_tag == tag for open_tag, _ in self.open):
            self.fault(f"</{tag}> closes nothing")
            return
        while self.open:
            open_tag, opened = self.open.pop()
            if open_tag == tag:
                return
            if open_tag in EMPHASIS and tag in EMPHASIS_ENDS:
                self.fault(f"<{open_tag}> opened on line {opened} runs past its block (closed by </{tag}>)", opened)
            else:
                self.fault(f"<{open_tag}> opened on line {opened} is not closed before </{tag}>", opened)

    def finish(self):
        self.close()
        for tag, line in self.open:
            self.fault(f"<{tag}> is never closed", line)
        for fragment, line in self.links:
            if fragment not in self.ids:
                self.fault(f'href="#{fragment}" leads to no element with that id', line)


def check(page_text):
    checker = PageChecker()
    checker.feed(page_text)
    checker.finish()
    return checker.faults


def main():
    arguments = sys.argv[1:]
    if not arguments:
        sys.exit(__doc__)
    if arguments[0] == "--html":
        text = pathlib.Path(arguments[1]).read_text(encoding="utf-8")
    else:
        generator = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "reference_html.py"
        with tempfile.TemporaryDirectory() as folder:
            page = pathlib.Path(folder) / "reference.html"
            subprocess.run([sys.executable, str(generator), "0.0.0", str(page), *arguments], check=True)
            text = page.read_text(encoding="utf-8")
    faults = check(text)
    for fault in faults:
        print(f"FAULT: {fault}")
    if faults:
        print(f"{len(faults)} fault(s) in reference.html")
        return 1
    print("reference.html: only the generator's own elements, every one closed, every link within it leads somewhere")
    return 0


if __name__ == "__main__":
    sys.exit(main())
