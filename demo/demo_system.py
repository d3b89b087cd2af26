#!/usr/bin/env python3
"""The demonstration remote system that ./scripts/run.sh --demo dials: a small telnet server
on the local machine with a login prompt, a few pages of text and a file offered for XMODEM
download (its own sender, with 16-bit CRC or the 8-bit checksum, as the receiver asks).

Text goes out in code page 437, as an old system's would, and the program shows it in its
own character set. Telnet: the server offers BINARY both ways and SUPPRESS-GO-AHEAD and
refuses whatever else it is asked; it does not echo (the program's local echo shows what is
typed). Every input is bounded: lines are cut at 80 characters, sub-negotiations are skipped
without being kept, and an idle connection is closed after ten minutes.

Usage: demo_system.py --file PATH [--port N] [--port-file PATH] [--host HOST] [--log PATH]
  --port 0 (the default) takes a free port; the port is printed and, with --port-file,
  written to that file once the server listens. --log appends one line per event of a
  session (connected, login, news, download offered, download ok or failed, bye, closed),
  for a test that watches from outside."""

import argparse
import os
import socket
import socketserver
import sys
import threading

IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240
BINARY, SGA = 0, 3
SOH, EOT, ACK, NAK, CAN, SUB = 0x01, 0x04, 0x06, 0x15, 0x18, 0x1A
IDLE_SECONDS = 600
MAX_LINE = 80
USER, PASSWORD = "gast", "demo"

PAGES = [
    "Neuigkeiten, Seite 1 von 3\r\n"
    "==========================\r\n"
    "Willkommen im Demosystem! Sie sind mit dem eingebauten Modem von Korvane\r\n"
    "verbunden: es w\u00e4hlt keine Telefonnummer, sondern einen Rechner im Netz,\r\n"
    "und spricht mit ihm Telnet. F\u00fcr das Programm sieht es aus wie ein Modem\r\n"
    "an COM1: Verzeichnis, Skripte, Protokoll und XMODEM wie gewohnt.\r\n",
    "Neuigkeiten, Seite 2 von 3\r\n"
    "==========================\r\n"
    "Das Anmeldeskript DEMO.SCR hat eben Ihren Namen und Ihr Passwort gesendet\r\n"
    "und das Protokoll DEMO.LOG begonnen. Sie finden es im Demo-Verzeichnis.\r\n"
    "Bearbeiten k\u00f6nnen Sie es mit Datei > Skript-Editor.\r\n",
    "Neuigkeiten, Seite 3 von 3\r\n"
    "==========================\r\n"
    "Im Hauptmen\u00fc holt 'D' eine Datei mit XMODEM: w\u00e4hlen Sie danach\r\n"
    "\u00dcbertragung > XModem/CRC empfangen und einen Dateinamen.\r\n"
    "Mit 'B' verabschiedet sich das System und legt auf.\r\n",
]

MENU = (
    "\r\n--- Hauptmen\u00fc ---\r\n"
    " 1  Neuigkeiten lesen\r\n"
    " D  Datei herunterladen (XMODEM)\r\n"
    " B  Beenden\r\n"
    "Wahl: "
)


class Closed(Exception):
    """The caller hung up, fell silent for too long or broke the protocol."""


class TelnetLine:
    """One telnet connection: unescaped bytes in, escaped bytes out, options answered."""

    def __init__(self, sock):
        self.sock = sock
        self.sock.settimeout(IDLE_SECONDS)
        self.pending = bytearray()
        self.state = "data"
        self.verb = 0
        self.after_cr = False
        self.agreed = set()
        self.refused = {}
        self.raw_send(bytes([IAC, WILL, BINARY, IAC, DO, BINARY, IAC, WILL, SGA, IAC, DO, SGA]))

    def raw_send(self, data):
        try:
            self.sock.sendall(data)
        except OSError as error:
            raise Closed() from error

    def send(self, data):
        self.raw_send(data.replace(b"\xff", b"\xff\xff"))

    def text(self, words):
        self.send(words.encode("cp437", "replace"))

    def answer(self, verb, option):
        if verb in (DO, WILL):
            if option in (BINARY, SGA):
                if (verb, option) not in self.agreed:
                    self.agreed.add((verb, option))
                    # Our own offers are answered by the client's agreement: no reply then.
            else:
                count = self.refused.get((verb, option), 0)
                if count < 4:
                    self.refused[(verb, option)] = count + 1
                    self.raw_send(bytes([IAC, WONT if verb == DO else DONT, option]))

    def feed(self, chunk):
        for b in chunk:
            if self.state == "data":
                if b == IAC:
                    self.state = "iac"
                elif not (self.after_cr and b in (0, 10)):
                    self.pending.append(b)
                self.after_cr = b == 13 and self.state == "data"
            elif self.state == "iac":
                if b == IAC:
                    self.pending.append(IAC)
                    self.state = "data"
                elif b in (WILL, WONT, DO, DONT):
                    self.verb, self.state = b, "verb"
                elif b == SB:
                    self.state = "sub"
                else:
                    self.state = "data"
            elif self.state == "verb":
                self.answer(self.verb, b)
                self.state = "data"
            elif self.state == "sub":
                if b == IAC:
                    self.state = "sub-iac"
            elif self.state == "sub-iac":
                self.state = "data" if b == SE else "sub"

    def read_byte(self, timeout=IDLE_SECONDS):
        """The next data byte; None when `timeout` seconds pass without one."""
        self.sock.settimeout(timeout)
        try:
            while not self.pending:
                chunk = self.sock.recv(4096)
                if not chunk:
                    raise Closed()
                self.feed(chunk)
        except socket.timeout:
            if timeout == IDLE_SECONDS:
                raise Closed()
            return None
        except OSError as error:
            raise Closed() from error
        finally:
            self.sock.settimeout(IDLE_SECONDS)
        b = self.pending[0]
        del self.pending[0]
        return b

    def read_line(self):
        """A line the caller typed, ended by CR or LF, at most MAX_LINE characters kept."""
        line = bytearray()
        while True:
            b = self.read_byte()
            if b in (13, 10):
                return line.decode("cp437", "replace").strip()
            if b in (8, 127):
                del line[-1:]
            elif b >= 32 and len(line) < MAX_LINE:
                line.append(b)


def crc16(data):
    crc = 0
    for b in data:
        crc ^= b << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else crc << 1
            crc &= 0xFFFF
    return crc


def xmodem_send(line, content):
    """Sends `content` with XMODEM; True when the receiver took all of it."""
    start = None
    for _ in range(60):
        b = line.read_byte(timeout=1)
        if b in (ord("C"), NAK):
            start = b
            break
        if b == CAN:
            return False
    if start is None:
        return False
    use_crc = start == ord("C")
    blocks = [content[i:i + 128] for i in range(0, len(content), 128)] or [b""]
    for index, block in enumerate(blocks):
        block = block.ljust(128, bytes([SUB]))
        number = (index + 1) & 0xFF
        frame = bytes([SOH, number, 255 - number]) + block
        frame += crc16(block).to_bytes(2, "big") if use_crc else bytes([sum(block) & 0xFF])
        for _attempt in range(10):
            line.send(frame)
            answer = line.read_byte(timeout=10)
            # A leftover start request from before the first block is no answer.
            while answer == start and index == 0:
                answer = line.read_byte(timeout=10)
            if answer == ACK:
                break
            if answer == CAN:
                return False
        else:
            return False
    for _attempt in range(10):
        line.send(bytes([EOT]))
        if line.read_byte(timeout=10) == ACK:
            return True
    return False


class Session(socketserver.BaseRequestHandler):
    def note(self, event):
        self.server.note(event)

    def handle(self):
        self.note("connected")
        line = TelnetLine(self.request)
        try:
            self.run(line)
        except Closed:
            pass
        self.note("closed")

    def run(self, line):
        line.text("\r\nKorvane-Demosystem\r\n\r\n")
        for _attempt in range(3):
            line.text("Name: ")
            name = line.read_line()
            line.text("\r\nPasswort: ")
            password = line.read_line()
            if name.lower() == USER and password == PASSWORD:
                break
            line.text("\r\nFalsch. Name gast, Passwort demo.\r\n")
        else:
            line.text("\r\nAuf Wiederh\u00f6ren.\r\n")
            return
        self.note("login " + USER)
        line.text("\r\nWillkommen, %s!\r\n" % USER)
        while True:
            line.text(MENU)
            choice = line.read_line().upper()
            if choice == "1":
                for number, page in enumerate(PAGES):
                    line.text("\r\n" + page)
                    if number + 1 < len(PAGES):
                        line.text("-- Weiter mit der Eingabetaste --")
                        line.read_line()
                self.note("news")
            elif choice == "D":
                name = os.path.basename(self.server.offered)
                content = self.server.content
                line.text("\r\nDatei %s, %d Bytes, XMODEM.\r\n"
                          "Starten Sie jetzt den Empfang (\u00dcbertragung > XModem/CRC "
                          "empfangen).\r\n" % (name, len(content)))
                self.note("download offered")
                ok = xmodem_send(line, content)
                self.note("download ok" if ok else "download failed")
                line.text("\r\n%s\r\n" % ("Datei \u00fcbertragen." if ok else
                                          "\u00dcbertragung abgebrochen."))
            elif choice == "B":
                line.text("\r\nAuf Wiederh\u00f6ren!\r\n")
                self.note("bye")
                return


class Server(socketserver.ThreadingMixIn, socketserver.TCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, offered, log):
        self.offered = offered
        self.log = log
        self.log_lock = threading.Lock()
        with open(offered, "rb") as f:
            self.content = f.read()
        super().__init__(address, Session)

    def note(self, event):
        if not self.log:
            return
        with self.log_lock, open(self.log, "a") as f:
            f.write(event + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--file", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--port-file")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--log")
    args = parser.parse_args()
    server = Server((args.host, args.port), args.file, args.log)
    port = server.server_address[1]
    if args.port_file:
        with open(args.port_file + ".tmp", "w") as f:
            f.write("%d\n" % port)
        os.replace(args.port_file + ".tmp", args.port_file)
    print("demo system listening on %s:%d" % (args.host, port), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    sys.exit(main())
