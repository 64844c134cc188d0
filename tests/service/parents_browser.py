#!/usr/bin/env python3
"""The parents' pages in a real headless Chromium against the real ovan-service.

A family is made through the service's own commands, as the player makes it; then the browser
signs in, sees the child's stars, is refused a form without its token and another parent's child,
and signs out. With --screenshots DIR it saves the child's page at phone and desktop sizes.

usage: parents_browser.py SERVICE_BINARY [--screenshots DIR]
Exits 77 (skipped) only when chromium or chromedriver is not installed.
"""
import argparse
import hashlib
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

SKIPPED = 77
SHARED_KEY = "OvanKey14"


def sha256(text):
    return hashlib.sha256(text.encode()).hexdigest()


class Player:
    """The player's web-service client: the envelope, its token, and time_sync followed."""

    def __init__(self, port):
        self.url = "http://127.0.0.1:%d/webService/default/index" % port
        self.digest = None
        self.parent_id = 0
        self.delta = 0

    def call(self, command, fields=()):
        for _ in range(8):
            now = int(time.time()) + self.delta
            token = sha256((self.digest or "null") + str(now))
            body = [("xNow", now), ("xToken", token), ("parent_id", self.parent_id),
                    ("Command", command)] + list(fields)
            data = urllib.parse.urlencode(body).encode()
            with urllib.request.urlopen(urllib.request.Request(self.url, data=data), timeout=30) as r:
                answer = json.loads(r.read())
            if answer["status"] != "time_sync":
                return answer
            self.delta += int(answer["result"]["time_diff"])
        raise RuntimeError(command + ": the service kept answering time_sync")

    def ok(self, command, fields=()):
        answer = self.call(command, fields)
        if answer["status"] != "success":
            raise RuntimeError("%s failed: %s" % (command, json.dumps(answer)))
        return answer["result"]

    def family(self, email, password, child):
        from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
        self.digest = sha256(password)
        key = SHARED_KEY.ljust(16)[:16].encode()
        encryptor = Cipher(algorithms.AES(key), modes.ECB()).encryptor()
        sealed = (encryptor.update(self.digest.encode()) + encryptor.finalize()).hex()
        self.ok("SignUp", [("email", email), ("password", sealed), ("first_name", "Mia"),
                           ("last_name", "Berg"), ("country_id", "7")])
        self.parent_id = self.ok("SignIn", [("email", email)])["parent_id"]
        return self.ok("CreateChild", [("child_full_name", child)])["id"]


class Service:
    def __init__(self, binary, folder):
        self.process = subprocess.Popen(
            [binary, "--port", "0", "--data-dir", folder, "--threads", "4", "--loops", "1"],
            stdout=subprocess.PIPE, text=True)
        ready, _, _ = select.select([self.process.stdout], [], [], 60)
        line = self.process.stdout.readline() if ready else ""
        if "listening on" not in line:
            self.stop()
            raise RuntimeError("the service did not start: %r" % line)
        self.port = int(line.rsplit(":", 1)[1])
        self.base = "http://127.0.0.1:%d" % self.port

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            self.process.wait(timeout=60)


def window(driver, width, height, mobile):
    """The page's viewport at exactly this size (a headless window has a minimum width)."""
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": width, "height": height, "deviceScaleFactor": 1,
                            "mobile": mobile})


def browser(width, height):
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service as Driver
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    for flag in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--disable-gpu",
                 "--window-size=%d,%d" % (width, height), "--hide-scrollbars"):
        options.add_argument(flag)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Driver(shutil.which("chromedriver")), options=options)


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def run(service, screenshots):
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import WebDriverWait

    mia = Player(service.port)
    child = mia.family("mia@example.org", "password1", "Noah <script>")
    stamp = time.strftime("%Y-%m-%d %H:%M:%S")
    results = [{"guid": "LVL01_U01A01", "has_score": 1, "percent": 72, "timestamp": stamp, "star": 2},
               {"guid": "LVL01_U01A02", "has_score": 1, "percent": 95, "timestamp": stamp, "star": 3},
               {"guid": "LVL01_U02A01", "has_score": 1, "percent": 40, "timestamp": stamp, "star": 1}]
    mia.ok("ResultSync", [("child_id", child), ("result", json.dumps(results))])
    mia.ok("UpdateGameAccessData",
           [("child_id", child), ("data", json.dumps({"access_level": 2, "access_unit": 5}))])
    other = Player(service.port).family("zed@example.org", "password2", "Zoe")

    driver = browser(390, 844)
    window(driver, 390, 844, True)
    wait = WebDriverWait(driver, 20)
    try:
        def sign_in(password):
            driver.get(service.base + "/parents/")
            driver.find_element(By.ID, "email").send_keys("mia@example.org")
            driver.find_element(By.ID, "password").send_keys(password)
            driver.find_element(By.CSS_SELECTOR, "form button").click()

        def session():
            return [c for c in driver.get_cookies() if c["name"] == "ovan_session"]

        driver.get(service.base + "/parents/")
        if screenshots:
            driver.save_screenshot(os.path.join(screenshots, "parents-signin-phone.png"))

        # A wrong password is refused and opens no session.
        sign_in("password9")
        wait.until(lambda d: "not correct" in d.page_source)
        check(not session(), "a wrong password opened a session")

        # A sign-in form without its token is refused.
        driver.get(service.base + "/parents/")
        driver.execute_script("document.querySelector('input[name=csrf]').remove()")
        driver.find_element(By.ID, "email").send_keys("mia@example.org")
        driver.find_element(By.ID, "password").send_keys("password1")
        driver.find_element(By.CSS_SELECTOR, "form button").click()
        wait.until(lambda d: "This form has expired" in d.page_source)
        check(not session(), "a form without its token opened a session")

        # The right password shows the child, with the stars of the play above.
        sign_in("password1")
        wait.until(lambda d: "Your children" in d.page_source)
        cookie = session()
        check(cookie and cookie[0]["httpOnly"] and cookie[0].get("sameSite") == "Strict",
              "the session cookie is not HttpOnly and SameSite=Strict: %r" % cookie)
        link = driver.find_element(By.CSS_SELECTOR, "a.child")
        check(link.text == "Noah <script>", "the child's name reads %r" % link.text)
        link.click()
        wait.until(lambda d: "Stars by level and unit" in d.page_source)
        facts = driver.find_element(By.CSS_SELECTOR, "dl.facts").text
        check("★ 6" in facts and "Level 2, unit 5" in facts, "the child's facts read %r" % facts)
        first = driver.find_element(By.CSS_SELECTOR, ".recent li")
        check("Level 1" in first.text, "the last played reads %r" % first.text)
        check(driver.find_elements(By.CSS_SELECTOR, "[aria-label='3 of 3 stars']"),
              "no activity shows three stars")
        page = driver.current_url
        # The stylesheet is the pages' own, so the policy lets it in, and nothing was refused.
        bar = driver.find_element(By.CSS_SELECTOR, ".bar").value_of_css_property("background-color")
        check(bar == "rgba(47, 128, 237, 1)", "the stylesheet did not apply: %s" % bar)
        refused = [e["message"] for e in driver.get_log("browser")
                   if "Content Security Policy" in e["message"]]
        check(not refused, "the page broke its own policy: %r" % refused)
        if screenshots:
            driver.save_screenshot(os.path.join(screenshots, "parents-child-phone.png"))
            driver.set_window_size(1280, 800)
            window(driver, 1280, 800, False)
            driver.get(page)
            driver.save_screenshot(os.path.join(screenshots, "parents-child-desktop.png"))

        # Another parent's child is not reached by changing the identifier in the address.
        driver.get(service.base + "/parents/child/%d" % other)
        check("Not found" in driver.title and "Zoe" not in driver.page_source,
              "another parent's child was shown")
        driver.get(service.base + "/parents/child/%d" % (child + 1000))
        check("Not found" in driver.title, "a child that does not exist was shown")

        # A sign-out without its token is refused; the session stays.
        driver.get(page)
        driver.execute_script("document.querySelector('.signout input[name=csrf]').remove()")
        driver.find_element(By.CSS_SELECTOR, ".signout button").click()
        wait.until(lambda d: "Not signed out" in d.page_source)
        check(session(), "a sign-out without its token ended the session")

        # Signing out ends it: the child's page leads to the sign-in form.
        driver.get(page)
        driver.find_element(By.CSS_SELECTOR, ".signout button").click()
        wait.until(lambda d: "Sign in" in d.title)
        check(not session(), "the session cookie outlived the sign-out")
        driver.get(page)
        check("Sign in" in driver.title, "the child's page was shown after the sign-out")
    finally:
        driver.quit()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("service")
    parser.add_argument("--screenshots")
    args = parser.parse_args()
    if not shutil.which("chromium") or not shutil.which("chromedriver"):
        print("parents_browser: chromium or chromedriver is not installed; skipped")
        return SKIPPED
    with tempfile.TemporaryDirectory() as folder:
        service = Service(args.service, os.path.join(folder, "data"))
        try:
            run(service, args.screenshots)
        except Exception as error:
            print("parents_browser: FAILED: %s" % error, file=sys.stderr)
            return 1
        finally:
            service.stop()
    print("parents_browser: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
