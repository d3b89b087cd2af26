#!/usr/bin/env python3
"""A Hayes modem with a remote system behind it, on the far end of a pseudo-terminal.

The end-to-end tests start it in place of a real modem: it opens a pseudo-terminal pair,
prints the device path of the side the program opens (one line on stdout), and then works the
other side until it is ended (SIGTERM).

In command mode it answers AT command lines ("AT" up to a carriage return; whatever comes
before the "AT" is dropped) with OK, echoes what it receives while echo is on (ATE1, the
start) and not after ATE0 or ATE, hangs up with ATH, takes the line with ATH1, and answers a
dial (ATD, ATDP or ATDT, the number, a carriage return) after a short delay with
CONNECT 2400 for the numbers given with --connect, BUSY for those given with --busy and
NO CARRIER for any other. Once connected it plays a remote system: "login: ", the name and a
carriage return (echoed), "Passwort: ", the password and a carriage return (not echoed), then
the --text lines, each ending in CR LF, and the --prompt without a line end.

Online, "+++" with a second of silence before and after it goes back to command mode (OK);
ATO returns to the connection. Dropping DTR ends the call: a pseudo-terminal has no modem
lines, so the program drops DTR there by setting the output speed to 0, which this side sees
in the line's settings. SIGUSR1 is the remote system hanging up: NO CARRIER.

Every byte received is appended to the --received file as it comes; what happens (dial,
connect, login, escape, DTR drop, hang-up) is written to the --events file, one line each.
"""

import argparse
import os
import select
import signal
import sys
import termios
import time
import tty

GUARD_SECONDS = 1.0
POLL_SECONDS = 0.01
CR = b"\r"
CRLF = b"\r\n"


class Modem:
    def __init__(self, args, master):
        self.args = args
        self.master = master
        self.received = open(args.received, "ab") if args.received else None
        self.events = open(args.events, "a") if args.events else None
        self.echo = True
        self.mode = "command"  # command, dialling, online
        self.connected = False  # a call is up (online, or held in command mode after +++)
        self.command_line = b""
        self.timers = []  # (when, action)
        self.remote_phase = None
        self.remote_input = b""
        self.last_byte_at = time.monotonic()
        self.pluses = 0
        self.escape_timer = None
        self.dtr_low = self.speed_is_zero()
        self.remote_hangup_asked = False

    # --- output and records ---------------------------------------------------------------

    def send(self, data):
        os.write(self.master, data)

    def result(self, word):
        self.send(CRLF + word.encode() + CRLF)

    def event(self, text):
        if self.events:
            self.events.write(text + "\n")
            self.events.flush()

    def after(self, seconds, action):
        entry = (time.monotonic() + seconds, action)
        self.timers.append(entry)
        return entry

    def cancel(self, entry):
        if entry in self.timers:
            self.timers.remove(entry)

    # --- the line -------------------------------------------------------------------------

    def speed_is_zero(self):
        try:
            return termios.tcgetattr(self.master)[5] == termios.B0
        except termios.error:
            return False

    def watch_dtr(self):
        low = self.speed_is_zero()
        if low and not self.dtr_low:
            self.event("dtr-drop")
            if self.connected or self.mode == "dialling":
                self.hang_up("dtr")
        self.dtr_low = low

    def hang_up(self, why):
        self.timers.clear()
        self.escape_timer = None
        self.mode = "command"
        self.connected = False
        self.remote_phase = None
        self.event("hangup " + why)

    # --- bytes from the program -----------------------------------------------------------

    def take(self, data):
        if self.received:
            self.received.write(data)
            self.received.flush()
        for value in data:
            byte = bytes([value])
            now = time.monotonic()
            if self.mode == "online":
                self.watch_escape(byte, now)
                self.remote(byte)
            elif self.mode == "dialling":
                # Any character ends a dial, as on a real modem.
                self.hang_up("dial-aborted")
                self.result("NO CARRIER")
            else:
                self.command(byte)
            self.last_byte_at = now

    def watch_escape(self, byte, now):
        quiet = now - self.last_byte_at
        if self.escape_timer is not None:
            # Anything after the third "+" within the guard time: it was data after all.
            self.cancel(self.escape_timer)
            self.escape_timer = None
            self.pluses = 0
        if byte != b"+":
            self.pluses = 0
            return
        if self.pluses == 0:
            self.pluses = 1 if quiet >= GUARD_SECONDS else 0
        elif quiet < GUARD_SECONDS:
            self.pluses += 1
        else:
            self.pluses = 1
        if self.pluses == 3:
            self.pluses = 0
            self.escape_timer = self.after(GUARD_SECONDS, self.escaped)

    def escaped(self):
        self.escape_timer = None
        self.mode = "command"
        self.event("escape")
        self.result("OK")

    def command(self, byte):
        if self.echo:
            self.send(byte)
        if byte == CR:
            line, self.command_line = self.command_line, b""
            self.execute(line.decode("latin-1"))
        elif byte in (b"\b", b"\x7f"):
            self.command_line = self.command_line[:-1]
        elif byte != b"\n":
            self.command_line += byte

    def execute(self, line):
        start = line.upper().find("AT")
        if start < 0:
            return
        text = line[start + 2:].upper()
        pos = 0
        while pos < len(text):
            letter = text[pos]
            pos += 1
            digits = ""
            if letter == "D":
                self.dial(text[pos:])
                return
            if letter in "&\\%":
                pos += 1  # the extended command's letter
            while pos < len(text) and text[pos].isdigit():
                digits += text[pos]
                pos += 1
            if letter == "E":
                self.echo = digits not in ("", "0")
            elif letter == "H":
                if digits == "1":
                    self.event("off-hook")
                elif self.connected:
                    self.hang_up("ath")
                else:
                    self.event("on-hook")
            elif letter == "O":
                if not self.connected:
                    self.result("NO CARRIER")
                    return
                self.mode = "online"
                self.result("CONNECT 2400")
                return
            elif letter == "Z":
                self.echo = True
            elif letter == "S":
                while pos < len(text) and text[pos] in "=?0123456789":
                    pos += 1
        self.result("OK")

    def dial(self, rest):
        if rest[:1] in ("P", "T"):
            rest = rest[1:]
        number = "".join(c for c in rest if c.isdigit() or c in "*#")
        self.event("dial " + number)
        self.mode = "dialling"
        self.after(self.args.dial_seconds, lambda: self.answer(number))

    def answer(self, number):
        if number in self.args.connect:
            self.mode = "online"
            self.connected = True
            self.event("connect " + number)
            self.result("CONNECT 2400")
            self.remote_phase = "greeting"
            self.after(self.args.prompt_seconds, self.ask_login)
        else:
            self.mode = "command"
            word = "BUSY" if number in self.args.busy else "NO CARRIER"
            self.event(word.lower().replace(" ", "-") + " " + number)
            self.result(word)

    # --- the remote system ----------------------------------------------------------------

    def ask_login(self):
        self.remote_phase = "login"
        self.remote_input = b""
        self.send(b"login: ")

    def remote(self, byte):
        if self.remote_phase not in ("login", "password") or byte == b"\n":
            return
        if byte != CR:
            self.remote_input += byte
            if self.remote_phase == "login":
                self.send(byte)
            return
        given, self.remote_input = self.remote_input.decode("latin-1"), b""
        self.send(CRLF)
        if self.remote_phase == "login":
            self.name = given
            self.remote_phase = "password"
            self.send(b"Passwort: ")
        elif self.name == self.args.login and given == self.args.password:
            self.event("login " + self.name)
            self.remote_phase = "session"
            self.after(self.args.prompt_seconds, self.show_text)
        else:
            self.event("login-refused " + self.name)
            self.send(b"Login falsch" + CRLF)
            self.ask_login()

    def show_text(self):
        text = b"".join(line.encode("latin-1") + CRLF for line in self.args.text)
        self.send(text + self.args.prompt.encode("latin-1"))

    def remote_hangs_up(self):
        if self.connected:
            self.hang_up("remote")
            self.result("NO CARRIER")

    # --- the loop -------------------------------------------------------------------------

    def run(self):
        while True:
            readable, _, _ = select.select([self.master], [], [], POLL_SECONDS)
            if readable:
                try:
                    data = os.read(self.master, 4096)
                except OSError:
                    data = b""  # nobody has the other side open just now
                    time.sleep(POLL_SECONDS)
                if data:
                    self.take(data)
            self.watch_dtr()
            if self.remote_hangup_asked:
                self.remote_hangup_asked = False
                self.remote_hangs_up()
            now = time.monotonic()
            for entry in sorted(self.timers, key=lambda e: e[0]):
                if entry[0] <= now and entry in self.timers:
                    self.timers.remove(entry)
                    entry[1]()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--connect", action="append", default=[], help="a number that answers")
    parser.add_argument("--busy", action="append", default=[], help="a number that is busy")
    parser.add_argument("--login", default="gast")
    parser.add_argument("--password", default="geheim")
    parser.add_argument("--text", action="append", default=[], help="a line after the login")
    parser.add_argument("--prompt", default="Befehl> ")
    parser.add_argument("--dial-seconds", type=float, default=0.5)
    parser.add_argument("--prompt-seconds", type=float, default=0.3)
    parser.add_argument("--received", help="file that takes every byte received")
    parser.add_argument("--events", help="file that takes one line per event")
    args = parser.parse_args()

    master, slave = os.openpty()
    tty.setraw(slave)  # the program sets its own settings when it opens the line
    modem = Modem(args, master)

    def asked_hangup(signum, frame):
        modem.remote_hangup_asked = True

    signal.signal(signal.SIGUSR1, asked_hangup)
    signal.signal(signal.SIGTERM, lambda signum, frame: sys.exit(0))
    print(os.ttyname(slave), flush=True)
    # The slave stays open here as well, so the master reads no hang-up while the program
    # has not opened the line yet or between its closing and opening it again.
    modem.run()


if __name__ == "__main__":
    main()
