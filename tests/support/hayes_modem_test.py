#!/usr/bin/env python3
"""The modem emulator of the end-to-end tests, on its own: echo, the dial answers, the remote
system's login, the escape with its guard times, the DTR drop and the hang-ups."""

import os
import signal
import subprocess
import sys
import tempfile
import termios
import time
import tty
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))


class ModemTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.events = os.path.join(self.folder.name, "events")
        self.received = os.path.join(self.folder.name, "received")
        self.modem = subprocess.Popen(
            [sys.executable, os.path.join(HERE, "hayes_modem.py"), "--connect", "0301234",
             "--busy", "0309999", "--text", "Zeile eins", "--text", "Zeile zwei",
             "--dial-seconds", "0.2", "--prompt-seconds", "0.1",
             "--events", self.events, "--received", self.received],
            stdout=subprocess.PIPE, text=True)
        device = self.modem.stdout.readline().strip()
        self.line = os.open(device, os.O_RDWR | os.O_NOCTTY)
        tty.setraw(self.line)
        self.got = b""

    def tearDown(self):
        os.close(self.line)
        self.modem.terminate()
        self.modem.wait()
        self.modem.stdout.close()
        self.folder.cleanup()

    def read_until(self, wanted, seconds=3.0):
        end = time.monotonic() + seconds
        while wanted not in self.got and time.monotonic() < end:
            os.set_blocking(self.line, False)
            try:
                self.got += os.read(self.line, 4096)
            except BlockingIOError:
                time.sleep(0.01)
        before, found, self.got = self.got.partition(wanted)
        self.assertTrue(found, "waited for %r, got %r" % (wanted, before))
        return before + found

    def quiet_for(self, seconds):
        time.sleep(seconds)
        os.set_blocking(self.line, False)
        try:
            self.got += os.read(self.line, 4096)
        except BlockingIOError:
            pass
        return self.got

    def write(self, data):
        os.write(self.line, data)

    def events_seen(self):
        with open(self.events) as f:
            return f.read().splitlines()

    def test_echo_follows_ate(self):
        self.write(b"AT\r")
        self.assertEqual(self.read_until(b"OK\r\n"), b"AT\r\r\nOK\r\n")
        self.write(b"ATE\r")
        self.assertEqual(self.read_until(b"OK\r\n"), b"ATE\r\r\nOK\r\n")
        self.write(b"+++ATH\r")  # what comes before "AT" is dropped
        self.assertEqual(self.read_until(b"OK\r\n"), b"\r\nOK\r\n")
        self.write(b"ATE1\r")
        self.read_until(b"OK\r\n")
        self.write(b"AT\r")
        self.assertEqual(self.read_until(b"OK\r\n"), b"AT\r\r\nOK\r\n")

    def test_dial_answers(self):
        self.write(b"ATE\r")
        self.read_until(b"OK\r\n")
        for command, word in ((b"ATDP0309999\r", b"BUSY"), (b"ATDT0305555\r", b"NO CARRIER")):
            self.write(command)
            self.assertEqual(self.read_until(word + b"\r\n"), b"\r\n" + word + b"\r\n")
        self.assertEqual(self.events_seen(), ["dial 0309999", "busy 0309999", "dial 0305555",
                                              "no-carrier 0305555"])

    def connect_and_log_in(self):
        self.write(b"ATE\r")
        self.read_until(b"OK\r\n")
        self.write(b"ATDP0301234\r")
        self.assertEqual(self.read_until(b"login: "), b"\r\nCONNECT 2400\r\nlogin: ")
        self.write(b"gast\r")
        self.assertEqual(self.read_until(b"Passwort: "), b"gast\r\nPasswort: ")
        self.write(b"geheim\r")
        self.assertEqual(self.read_until(b"Befehl> "),
                         b"\r\nZeile eins\r\nZeile zwei\r\nBefehl> ")

    def test_login_and_the_escape_with_its_guard_times(self):
        self.connect_and_log_in()
        time.sleep(1.2)
        self.write(b"+++x")  # data after the third "+": no escape
        self.assertEqual(self.quiet_for(1.3), b"")
        time.sleep(1.2)
        self.write(b"+++")
        self.assertEqual(self.read_until(b"OK\r\n", 2.5), b"\r\nOK\r\n")
        self.write(b"ATH\r")
        self.read_until(b"OK\r\n")
        self.assertEqual(self.events_seen()[-3:], ["login gast", "escape", "hangup ath"])
        with open(self.received, "rb") as f:
            self.assertEqual(f.read(), b"ATE\rATDP0301234\rgast\rgeheim\r+++x+++ATH\r")

    def test_a_wrong_password_asks_again(self):
        self.write(b"ATE\rATDP0301234\r")
        self.read_until(b"login: ")
        self.write(b"gast\rfalsch\r")
        self.assertEqual(self.read_until(b"login: "),
                         b"gast\r\nPasswort: \r\nLogin falsch\r\nlogin: ")

    def test_dtr_drop_and_remote_hang_up(self):
        self.connect_and_log_in()
        settings = termios.tcgetattr(self.line)
        speed = settings[5]
        settings[5] = termios.B0
        termios.tcsetattr(self.line, termios.TCSANOW, settings)
        time.sleep(0.2)
        settings[5] = speed
        termios.tcsetattr(self.line, termios.TCSANOW, settings)
        time.sleep(0.2)
        self.assertEqual(self.events_seen()[-2:], ["dtr-drop", "hangup dtr"])
        self.write(b"AT\r")  # back in command mode
        self.assertEqual(self.read_until(b"OK\r\n"), b"\r\nOK\r\n")

        self.write(b"ATDP0301234\r")
        self.read_until(b"login: ")
        self.modem.send_signal(signal.SIGUSR1)
        self.assertEqual(self.read_until(b"NO CARRIER\r\n"), b"\r\nNO CARRIER\r\n")
        self.assertEqual(self.events_seen()[-1], "hangup remote")


if __name__ == "__main__":
    unittest.main()
