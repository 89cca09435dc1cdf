#!/usr/bin/env python3
"""The browser edition in headless Chromium, driven through selenium.

Run by scripts/stage-web.sh, which builds the site and the Linux player, serves the site
and names everything in the environment: KORVEL_WEB_URL (the served site), KORVEL_WEB_DIR
(the folder it serves, where the movies are written), KORVEL_PLAYER and KORVEL_TOOL (the
Linux edition's programs, the reference). Timing is taken by selenium's own clock:
Chromium's virtual time would freeze the page's clocks."""
import base64
import os
import shutil
import statistics
import struct
import subprocess
import tempfile
import time
import unittest
import zlib

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

URL = os.environ["KORVEL_WEB_URL"].rstrip("/")
SITE = os.path.abspath(os.environ["KORVEL_WEB_DIR"])
PLAYER = os.environ["KORVEL_PLAYER"]
TOOL = os.environ["KORVEL_TOOL"]
MOVIES = os.path.join(SITE, "test-movies")
REPORT = os.environ.get("KORVEL_WEB_REPORT")


def report(line):
    print(line, flush=True)
    if REPORT:
        with open(REPORT, "a") as out:
            out.write(line + "\n")


def make_movie(name, *options):
    path = os.path.join(MOVIES, name)
    if not os.path.exists(path):
        subprocess.run([TOOL, "demo", path, *options], check=True, stdout=subprocess.DEVNULL)
    return path


def parse_log(lines):
    """(index, since pass ms, audio ms, dropped, crc) of each line."""
    rows = []
    for line in lines:
        f = line.split("\t")
        rows.append((int(f[0]), float(f[1]), float(f[2]), int(f[3]), f[4]))
    return rows


def native_log(movie, args):
    with tempfile.TemporaryDirectory() as tmp:
        log = os.path.join(tmp, "present.log")
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", KORVEL_NO_MESSAGE_BOX="1",
                   XDG_CONFIG_HOME=tmp, HOME=tmp)
        run = subprocess.run([PLAYER, *args, movie, "--present-log", log], env=env, capture_output=True,
                             text=True, timeout=120)
        with open(log) as f:
            return parse_log(f.read().splitlines()), run.stderr


def start_browser(profile):
    """Headless Chromium on a fresh profile, sound allowed to start without a click."""
    options = Options()
    for a in ["--headless", "--disable-gpu", "--disable-background-networking", "--disable-component-update",
              "--disable-sync", "--no-first-run", "--user-data-dir=" + profile]:
        options.add_argument(a)
    options.add_argument("--autoplay-policy=no-user-gesture-required")
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


class WebEdition(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        os.makedirs(MOVIES, exist_ok=True)
        cls.profile = tempfile.mkdtemp(prefix="korvel-chromium-")
        cls.browser = start_browser(cls.profile)
        cls.browser.set_script_timeout(30)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        shutil.rmtree(cls.profile, ignore_errors=True)

    # ---- helpers ------------------------------------------------------------------------

    def js(self, script, *args):
        return self.browser.execute_script(script, *args)

    def wait_for(self, script, timeout=60, what=None):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            value = self.js(script)
            if value:
                return value
            time.sleep(0.05)
        self.fail("timed out waiting for " + (what or script))

    def open_page(self, query=""):
        self.browser.get(URL + "/" + query)
        self.wait_for("return window.korvelStartMs > 0",
                      what="the program to start")

    def play_scripted(self, movie, args, timeout=90):
        start = time.monotonic()
        self.open_page("?movie=test-movies/%s&args=%s" % (os.path.basename(movie), "%20".join(args)))
        self.wait_for("return window.korvelDone || window.korvelMessages.length > 0", timeout, "the program to end")
        self.assertEqual(self.js("return window.korvelMessages"), [])
        return parse_log(self.js("return window.korvelPresentLog")), time.monotonic() - start

    def assert_same_pictures(self, web, native, label):
        native_crc = {row[0]: row[4] for row in native}
        web_crc = {row[0]: row[4] for row in web}
        self.assertTrue(web_crc, label + ": nothing presented")
        for index, crc in web_crc.items():
            self.assertIn(index, native_crc, "%s: frame %d shown only in the page" % (label, index))
            self.assertEqual(crc, native_crc[index], "%s: frame %d differs" % (label, index))
        shown = len(set(web_crc) & set(native_crc))
        self.assertGreaterEqual(shown, 0.9 * len(native_crc), label + ": too few frames shown in the page")

    def drop_files(self, paths):
        """Drops files on the page the way a file manager does (a drop event with files)."""
        self.js("""let i = document.getElementById('test-drop');
                   if (!i) { i = document.createElement('input'); i.type = 'file'; i.multiple = true;
                             i.id = 'test-drop'; i.style.display = 'none'; document.body.appendChild(i); }
                   i.value = '';""")
        self.browser.find_element(By.ID, "test-drop").send_keys("\n".join(paths))
        self.js("""const dt = new DataTransfer();
                   for (const f of document.getElementById('test-drop').files) dt.items.add(f);
                   document.getElementById('panel').dispatchEvent(
                       new DragEvent('drop', {dataTransfer: dt, bubbles: true, cancelable: true}));""")

    def dialog_shown(self):
        return self.js("return !document.getElementById('dialog').hidden")

    # ---- pictures -----------------------------------------------------------------------

    def test_pictures_equal_the_linux_editions(self):
        cases = [  # (label, demo options, player options)
            ("qem raw", ["--container", "qem", "--codec", "raw"], []),
            ("qem compressed", ["--container", "qem", "--codec", "compressed"], []),
            ("gor raw", ["--container", "gor", "--codec", "raw"], []),
            ("lub", ["--container", "lub"], []),
            ("flip mode zoom 2", ["--container", "lub"], ["-d", "-s640,480"]),
            ("flip mode stretched", ["--container", "qem", "--codec", "compressed"], ["-w"]),
            ("overlay mode", ["--container", "lub"], ["-o", "-d"]),
            ("grid and cascade", ["--container", "qem", "--codec", "compressed"], ["-9", "-delay1", "-s640,480"]),
        ]
        for label, demo, args in cases:
            with self.subTest(label):
                name = "pictures-%s.mov" % "-".join(demo).replace("--", "")
                movie = make_movie(name, "--seconds", "2", *demo)
                args = ["-i", "-np", "-nl", "-ns", *args]
                web, took = self.play_scripted(movie, args)
                native, _ = native_log(movie, args)
                self.assert_same_pictures(web, native, label)

    def test_the_canvas_shows_the_last_picture_in_exact_colours(self):
        movie = make_movie("colours.qem", "--seconds", "1", "--container", "qem", "--codec", "compressed")
        web, _ = self.play_scripted(movie, ["-i", "-np", "-nl", "-ns", "-d"])
        time.sleep(0.2)  # the page draws what was handed over at its next animation frame
        shown = self.js("return window.korvelShownPicture()")
        pixels = base64.b64decode(shown["pixels"])
        canvas = base64.b64decode(shown["canvas"])
        self.assertEqual("%08x" % zlib.crc32(pixels), web[-1][4], "the last picture handed to the page")
        self.assertEqual(len(canvas), shown["width"] * shown["height"] * 4)
        widen = lambda v, bits: (v << (8 - bits)) | (v >> (2 * bits - 8))
        for i in range(0, len(pixels) // 2, 7):  # every seventh pixel
            p = pixels[2 * i] | pixels[2 * i + 1] << 8
            want = (widen(p >> 11, 5), widen((p >> 5) & 63, 6), widen(p & 31, 5), 255)
            self.assertEqual(tuple(canvas[4 * i:4 * i + 4]), want, "pixel %d" % i)

    def test_benchmark_reports_and_shows_the_linux_editions_pictures(self):
        movie = make_movie("bench.lub", "--seconds", "10", "--container", "lub")
        args = ["-i", "-np", "-nl", "-ns", "-c"]
        self.open_page("?movie=test-movies/bench.lub&args=" + "%20".join(args))
        text = self.wait_for("return window.korvelMessages[0]", 90, "the benchmark's report")
        self.browser.find_element(By.ID, "box-ok").click()
        self.wait_for("return window.korvelDone")
        web = parse_log(self.js("return window.korvelPresentLog"))
        native, stderr = native_log(movie, args)
        self.assert_same_pictures(web, native, "benchmark")
        self.assertEqual(len([r for r in web if r[0] >= 0]), 500)
        report("benchmark in the page: %s" % text.replace("\n", " "))
        report("benchmark native: %s" % stderr.strip().replace("\n", " "))

    # ---- sound --------------------------------------------------------------------------

    def test_the_worklet_plays_the_tools_sound_stream(self):
        for label, demo in [("lub adpcm", ["--container", "lub"]), ("qem pcm", ["--container", "qem"])]:
            with self.subTest(label):
                movie = make_movie("sound-%s.mov" % demo[1], "--seconds", "2", *demo)
                with tempfile.TemporaryDirectory() as tmp:
                    wav = os.path.join(tmp, "sound.wav")
                    subprocess.run([TOOL, "audio", movie, wav], check=True, stdout=subprocess.DEVNULL)
                    with open(wav, "rb") as f:
                        data = f.read()
                at = data.index(b"data") + 8
                stream = data[at:at + struct.unpack("<I", data[at - 4:at])[0]]
                self.open_page("?movie=test-movies/%s&capture=1&args=-i%%20-np%%20-nl" % os.path.basename(movie))
                self.wait_for("return window.korvelDone", 60)
                # The sound stops once the last frame is shown, before its own sound has
                # played out: all but the last frames' worth is played, byte for byte.
                played = min(self.js("return window.korvelAudioCaptured()"), len(stream))
                self.assertGreaterEqual(played, len(stream) - 48000 * 4 // 15)
                crc = self.js("return window.korvelAudioCaptureCrc(arguments[0])", played)
                self.assertEqual(crc, "%08x" % zlib.crc32(stream[:played]))

    def test_twenty_seconds_with_sound_keep_time(self):
        movie = make_movie("sync.qem", "--seconds", "20", "--container", "qem")
        # A browser of its own, as a person opens the page: not one that has run the suite.
        profile = tempfile.mkdtemp(prefix="korvel-chromium-")
        browser, self.browser = self.browser, start_browser(profile)
        try:
            web, took = self.play_scripted(movie, ["-i", "-np", "-nl"], timeout=120)
            first = self.js("return window.korvelFirstPictureMs")
        finally:
            self.browser.quit()
            self.browser = browser
            shutil.rmtree(profile, ignore_errors=True)
        frames = [r for r in web if r[0] >= 0]
        late = sorted(r[2] - r[0] * 1000 / 60 for r in frames)
        dropped = frames[-1][3]
        report("20 s demo with sound: frames shown %d, dropped %d; audio - due median %.3f ms, worst %.3f ms; "
               "load to first picture %.0f ms" % (len(frames), dropped, statistics.median(late), late[-1], first))
        self.assertEqual(frames[-1][0], 1199)
        # Each picture is shown with its sound: half of them within a frame period of the
        # audio played. A machine too slow for every picture drops some to keep that time
        # (two loaded cores dropped 74 and 120 of 1200; a quiet machine drops none), but
        # most pictures are shown.
        self.assertLess(abs(statistics.median(late)), 1000 / 60)
        self.assertLess(dropped, 300)

    # ---- input, dialog, settings ----------------------------------------------------------

    def test_space_starts_a_paused_preview(self):
        movie = make_movie("pause.lub", "--seconds", "1", "--container", "lub")
        self.open_page("?movie=test-movies/pause.lub&args=-i%20-nl%20-ns")
        self.wait_for("return window.korvelPresentLog.length > 0", what="the preview")
        time.sleep(0.5)
        log = self.js("return window.korvelPresentLog")
        self.assertTrue(all(line.startswith("-1\t") for line in log), log)
        self.browser.find_element(By.TAG_NAME, "body").send_keys("x")  # any other key does nothing
        time.sleep(0.3)
        self.assertTrue(all(line.startswith("-1\t") for line in self.js("return window.korvelPresentLog")))
        self.browser.find_element(By.TAG_NAME, "body").send_keys(Keys.SPACE)
        self.wait_for("return window.korvelDone", 30)
        frames = [r for r in parse_log(self.js("return window.korvelPresentLog")) if r[0] >= 0]
        self.assertEqual(frames[-1][0], 59)

    def test_esc_the_right_button_and_q_stop_a_playing_movie(self):
        movie = make_movie("stop.lub", "--seconds", "5", "--container", "lub")
        player = lambda: self.browser.find_element(By.ID, "player")
        cases = [
            ("Escape", lambda: ActionChains(self.browser).send_keys(Keys.ESCAPE).perform()),
            ("right button", lambda: ActionChains(self.browser).context_click(player()).perform()),
            ("Q", lambda: ActionChains(self.browser).send_keys("q").perform()),
        ]
        for label, stop in cases:
            with self.subTest(label):
                self.open_page("?movie=test-movies/stop.lub&args=-i%20-np%20-nl%20-ns")
                self.wait_for("return window.korvelPresentLog.length > 20", what="frames")
                stop()
                self.wait_for("return window.korvelDone", 10, "the end after " + label)
                last = parse_log(self.js("return window.korvelPresentLog"))[-1][0]
                self.assertLess(last, 200)

    def test_the_playback_waits_while_the_page_has_lost_the_focus(self):
        movie = make_movie("focus.lub", "--seconds", "3", "--container", "lub")
        self.open_page("?movie=test-movies/focus.lub&args=-i%20-np%20-nl%20-ns")
        self.wait_for("return window.korvelPresentLog.length > 10", what="frames")
        self.js("window.dispatchEvent(new Event('blur'))")
        time.sleep(0.3)
        held = self.js("return window.korvelPresentLog.length")
        time.sleep(0.5)
        self.assertLessEqual(self.js("return window.korvelPresentLog.length"), held + 1)
        self.assertFalse(self.js("return window.korvelDone"))
        self.js("window.dispatchEvent(new Event('focus'))")
        self.wait_for("return window.korvelDone", 20, "the end after the focus came back")
        self.assertEqual(parse_log(self.js("return window.korvelPresentLog"))[-1][0], 179)

    def test_sound_held_back_by_the_browser_starts_with_a_click(self):
        # Headless Chromium lets every audio context run, whatever its autoplay policy; a
        # script that runs before the page's own holds contexts back until a gesture, as
        # a desktop browser does (a new context suspended, resume pending until then).
        policy = """(() => {
            const Real = window.AudioContext, resume = Real.prototype.resume;
            const held = () => !navigator.userActivation.hasBeenActive;
            window.AudioContext = function (options) {
                const context = new Real(options);
                if (held()) context.suspend();
                return context;
            };
            window.AudioContext.prototype = Real.prototype;
            Real.prototype.resume = function () { return held() ? new Promise(() => {}) : resume.call(this); };
        })();"""
        script = self.browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": policy})
        try:
            make_movie("click.lub", "--seconds", "1", "--container", "lub")
            self.browser.get(URL + "/?movie=test-movies/click.lub&args=-i%20-np%20-nl")
            self.wait_for("return !document.getElementById('click-to-play').hidden", 30, "the click-to-play box")
            time.sleep(0.3)
            # The movie starts only with its sound.
            self.assertEqual(self.js("return window.korvelPresentLog.length"), 0)
            self.browser.find_element(By.ID, "play-sound").click()
            self.wait_for("return window.korvelDone", 30, "the end")
            log = parse_log(self.js("return window.korvelPresentLog"))
            self.assertEqual(log[-1][0], 59)
            self.assertGreater(log[-1][2], 900)  # ms of sound played by the last frame
        finally:
            self.browser.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                         {"identifier": script["identifier"]})

    def test_dropped_movies_play_in_turn_and_the_dialog_returns(self):
        first = make_movie("drop-a.lub", "--seconds", "1", "--container", "lub")
        second = make_movie("drop-b.qem", "--seconds", "1", "--container", "qem")
        self.open_page("?log=1&args=-i%20-np%20-nl%20-ns")
        self.wait_for("return !document.getElementById('dialog').hidden", what="the dialog")
        self.drop_files([first, second])
        self.wait_for("return window.korvelPresentLog.filter(l => l.startsWith('-1\\t')).length == 2 && "
                      "!document.getElementById('dialog').hidden", 60, "both movies and the dialog")
        log = parse_log(self.js("return window.korvelPresentLog"))
        self.assertEqual([r[0] for r in log if r[0] in (-1, 59)], [-1, 59, -1, 59])

    def test_a_panel_setting_is_there_after_a_reload(self):
        movie = make_movie("reload.lub", "--seconds", "1", "--container", "lub")
        self.js("localStorage.clear()")
        self.open_page("?log=1")
        self.wait_for("return !document.getElementById('dialog').hidden", what="the dialog")
        self.browser.find_element(By.ID, "panel-112").click()   # 640x480
        self.browser.find_element(By.ID, "panel-102").click()   # no sound
        self.browser.find_element(By.ID, "panel-103").click()   # no pause
        self.browser.find_element(By.ID, "panel-161").click()   # end after the last frame
        self.drop_files([movie])
        self.wait_for("return window.korvelPresentLog.length > 0 && !document.getElementById('dialog').hidden", 60)
        self.assertEqual(self.js("return localStorage.getItem('korvel:SCREEN_X')"), "640")
        config = base64.b64decode(self.js(
            "return btoa(String.fromCharCode(...Module.FS.readFile('/home/web_user/.config/korvel/.korvel')))"))
        self.open_page("?log=1")
        self.wait_for("return !document.getElementById('dialog').hidden", what="the dialog after the reload")
        self.assertTrue(self.js("return document.getElementById('panel-112').checked"))
        self.assertTrue(self.js("return document.getElementById('panel-102').checked"))
        self.assertFalse(self.js("return document.getElementById('panel-111').checked"))
        # The file is the Linux edition's for the same settings, code page 932 comments included.
        with tempfile.TemporaryDirectory() as tmp:
            env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", KORVEL_NO_MESSAGE_BOX="1",
                       XDG_CONFIG_HOME=tmp, HOME=tmp)
            # A copy of the player, with no configuration file beside it: it writes the user's.
            player = shutil.copy(PLAYER, os.path.join(tmp, "korvel-player"))
            subprocess.run([player, movie, "-s640,480", "-np", "-nl", "-ns"], env=env, check=True,
                           capture_output=True, timeout=60)
            with open(os.path.join(tmp, "korvel", ".korvel"), "rb") as f:
                native = f.read()
        keep = lambda text: [l for l in text.split(b"\r\n") if not l.startswith(b"FILE_PATH")]
        self.assertEqual(keep(config), keep(native))

    def test_a_damaged_movie_shows_its_message_and_the_page_goes_on(self):
        good = make_movie("after-damage.lub", "--seconds", "1", "--container", "lub")
        damaged = os.path.join(MOVIES, "damaged.lub")
        with open(good, "rb") as f:
            head = f.read(40)
        with open(damaged, "wb") as f:
            f.write(head)  # a header cut short
        self.open_page("?log=1&args=-i%20-np%20-nl%20-ns")
        self.wait_for("return !document.getElementById('dialog').hidden", what="the dialog")
        self.drop_files([damaged])
        text = self.wait_for("return window.korvelMessages[0]", 30, "the message")
        self.assertEqual(self.js("return document.getElementById('box-caption').textContent"), "KORVEL")
        self.assertIn("error", text)
        self.browser.find_element(By.ID, "box-ok").click()
        self.wait_for("return !document.getElementById('dialog').hidden", 30, "the dialog again")
        self.drop_files([good])
        self.wait_for("return window.korvelPresentLog.some(l => l.startsWith('59\\t'))", 30, "the good movie")

    def test_nothing_is_loaded_from_outside_the_site(self):
        movie = make_movie("local.lub", "--seconds", "1", "--container", "lub")
        self.play_scripted(movie, ["-i", "-np", "-nl"])
        names = self.js("return performance.getEntriesByType('resource').map(e => e.name)")
        self.assertTrue(names)
        for name in names:
            self.assertTrue(name.startswith(URL + "/") or name.startswith("data:"), name)


if __name__ == "__main__":
    unittest.main(verbosity=2)
