#!/usr/bin/env python3
"""zelvo-encode.exe in wine's console, as a person runs it: wine shows a
console on the terminal it is started from, here a pty this test reads
and types into. What the console shows comes back drawn with escapes
(cursor moves stand for spaces): it is compared with them taken out and
its white space squeezed.

Usage: console_test.py PROGRAM CODE_PAGE_PROBE WINEPREFIX
"""

import os
import pty
import re
import select
import shutil
import signal
import sys
import tempfile
import termios
import time

PROGRAM, PROBE, PREFIX = (os.path.abspath(a) for a in sys.argv[1:4])
# Only against a hang: every wait below ends at a sign, long before this.
HANG = 180
# How a POSIX parent sees 0xC000013A (STATUS_CONTROL_C_EXIT).
CONTROL_C_EXIT = 0xC000013A & 0xFF

failures = []


def check(condition, what, shown=""):
    if not condition:
        failures.append(what)
        print("FAILED:", what)
        if shown:
            print("  the console showed:", repr(shown[-1500:]))


def squeezed(text):
    return " ".join(text.split())


class Console:
    """A program in wine's console on a pty of its own."""

    def __init__(self, argv, lang="C"):
        env = dict(os.environ, WINEPREFIX=PREFIX, WINEDEBUG="-all", LANG=lang, LC_ALL=lang)
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                os.execvpe("wine", ["wine"] + argv, env)
            finally:
                os._exit(127)
        self.raw = b""
        self.ended = False
        self.status = None

    def text(self):
        shown = self.raw.decode("utf-8", "replace")
        shown = re.sub(r"\x1b\[(\d*)C", lambda m: " " * int(m.group(1) or 1), shown)
        shown = re.sub(r"\x1b\[[?0-9;]*[A-Za-z]|\x1b\][^\x07]*\x07", "", shown)
        return shown.replace("\r", "")

    def pump(self, timeout):
        if self.ended:
            return
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return
        try:
            data = os.read(self.fd, 65536)
        except OSError:  # EIO: every holder of the pty's other side is gone
            data = b""
        if data:
            self.raw += data
        else:
            self.ended = True

    def wait_for(self, sign):
        """Until `sign` (a text it shows, or a callable) holds."""
        deadline = time.monotonic() + HANG
        holds = sign if callable(sign) else lambda: squeezed(sign) in squeezed(self.text())
        while not holds():
            if self.ended or time.monotonic() > deadline:
                return False
            self.pump(0.05)
        return True

    def reading_keys(self):
        """Wine's console takes the keys itself once it has put the pty in
        raw mode; typed before, the pty's own line discipline would turn
        Enter into a line feed, which the console does not end a line on."""
        return not termios.tcgetattr(self.fd)[3] & termios.ICANON

    def type(self, keys):
        os.write(self.fd, keys)

    def interrupt(self):
        os.kill(self.pid, signal.SIGINT)

    def finish(self):
        """The exit status (None on a hang) once the program has ended."""
        deadline = time.monotonic() + HANG
        while time.monotonic() < deadline:
            self.pump(0.05)
            done, status = os.waitpid(self.pid, os.WNOHANG)
            if done:
                while not self.ended:
                    self.pump(1)
                self.status = os.waitstatus_to_exitcode(status)
                break
        if self.status is None:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        os.close(self.fd)
        return self.status


def ctrl_c_with_the_progress_line(work):
    """Ctrl-C midway, the progress line shown: the pass stops at its next
    block, removes its temporary file and ends as Ctrl-C ends a program."""
    with open(os.path.join(work, "big.bin"), "wb") as big:
        big.truncate(2 << 30)  # sparse: nothing to read from the disk
    temporary = os.path.join(work, "big.bin.zvxzelvo")
    console = Console([PROGRAM, "--password-file", "pw", "big.bin"])
    # Sent once the pass writes and its line is shown.
    begun = console.wait_for(lambda: os.path.exists(temporary) and "%" in console.text())
    check(begun, "progress: the pass never began to write", console.text())
    console.interrupt()
    status = console.finish()
    shown = console.text()
    check(status == CONTROL_C_EXIT, f"progress: status {status}, not {CONTROL_C_EXIT}", shown)
    check("big.bin: interrupted" in squeezed(shown), "progress: no 'interrupted' message", shown)
    check("terminate" not in shown, "progress: the program was terminated", shown)
    check(not os.path.exists(temporary), "progress: the temporary file stayed")
    check(not os.path.exists(os.path.join(work, "big.bin.zvx")), "progress: an output stands")
    os.remove(os.path.join(work, "big.bin"))


def ctrl_c_at_the_password_prompt(work):
    """Ctrl-C typed at the prompt ends the program at once: no Enter is
    waited for, and it is not the end of the input ("no password")."""
    console = Console([PROGRAM, "a.txt"])
    check(console.wait_for("Password:") and console.wait_for(console.reading_keys),
          "prompt: no password prompt", console.text())
    console.type(b"\x03")
    status = console.finish()
    shown = console.text()
    check(status == CONTROL_C_EXIT, f"prompt: status {status}, not {CONTROL_C_EXIT}", shown)
    check("interrupted" in shown, "prompt: no 'interrupted' message", shown)
    check("no password" not in shown, "prompt: Ctrl-C taken as the end of the input", shown)
    check(not os.path.exists(os.path.join(work, "a.txt.zvx")), "prompt: an output was written")


def turkish_shown_right(work):
    """A Turkish message is shown as its letters, on a console left at
    its own code page."""
    console = Console([PROGRAM, "--password-file", "no-such-pw", "a.txt"], lang="tr_TR.UTF-8")
    status = console.finish()
    shown = console.text()
    check(status == 1, f"Turkish: status {status}, not 1", shown)
    check("parola dosyası no-such-pw açılamıyor" in squeezed(shown),
          "Turkish: the message is not shown as its letters", shown)


def code_page_left_as_it_was(work):
    """The console's output code page after a run is the one before it."""
    console = Console(["cmd", "/c", "code_page.exe & zelvo-encode.exe --version & code_page.exe"])
    status = console.finish()
    shown = console.text()
    pages = re.findall(r"output code page (\d+)", shown)
    check(status == 0 and len(pages) == 2, "code page: the probe did not run twice", shown)
    check(len(set(pages)) == 1, f"code page: changed from {pages[:1]} to {pages[1:]}", shown)
    check("Zelvo's Encoder" in shown, "code page: no version shown", shown)


def answers_to_the_replace_question(work):
    """'e' and 'evet' mean yes under a Turkish interface; in English 'e'
    means no."""
    cases = [  # interface, answer, replaced
        ("tr_TR.UTF-8", b"e", True),
        ("tr_TR.UTF-8", b"evet", True),
        ("tr_TR.UTF-8", b"h", False),
        ("C", b"e", False),
        ("C", b"y", True),
    ]
    for lang, answer, replaced in cases:
        what = f"answer {answer.decode()} under {lang}"
        with open(os.path.join(work, "a.txt.zvx"), "wb") as old:
            old.write(b"old")
        console = Console([PROGRAM, "--password-file", "pw", "a.txt"], lang=lang)
        question = "[e/H]" if lang.startswith("tr") else "[y/N]"
        check(console.wait_for(question) and console.wait_for(console.reading_keys),
              f"{what}: not asked", console.text())
        console.type(answer + b"\r")
        status = console.finish()
        with open(os.path.join(work, "a.txt.zvx"), "rb") as out:
            now = out.read()
        encoded = bytes(b ^ ord("k") for b in b"plain")
        check(status == (0 if replaced else 1), f"{what}: status {status}", console.text())
        check(now == (encoded if replaced else b"old"), f"{what}: the output is {now!r}")
    os.remove(os.path.join(work, "a.txt.zvx"))


def nothing_asked_before_a_refusal(work):
    """/? is the help, and a usage error is told, before any password is asked."""
    cases = [  # arguments, status, shown
        (["/?"], 0, "Usage: zelvo-encode"),
        (["-t", "-i", "a.txt.zvx"], 2, "-t writes nothing"),
    ]
    for arguments, expected, text in cases:
        console = Console([PROGRAM] + arguments)
        status = console.finish()
        shown = console.text()
        check(status == expected, f"{arguments}: status {status}, not {expected}", shown)
        check(squeezed(text) in squeezed(shown), f"{arguments}: not '{text}'", shown)
        check("Password:" not in shown, f"{arguments}: a password was asked for", shown)


def main():
    if shutil.which("wine") is None:
        print("no wine")
        return 77
    with tempfile.TemporaryDirectory() as work:
        os.chdir(work)
        shutil.copy(PROGRAM, os.path.join(work, "zelvo-encode.exe"))
        shutil.copy(PROBE, os.path.join(work, "code_page.exe"))
        with open("pw", "w") as pw:
            pw.write("k\n")
        with open("a.txt", "w") as plain:
            plain.write("plain")
        for case in (ctrl_c_with_the_progress_line, ctrl_c_at_the_password_prompt,
                     turkish_shown_right, code_page_left_as_it_was,
                     answers_to_the_replace_question, nothing_asked_before_a_refusal):
            print("--", case.__name__)
            case(work)
        os.chdir("/")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
