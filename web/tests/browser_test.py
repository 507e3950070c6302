#!/usr/bin/python3
"""The page in a real browser (headless Chromium through Selenium), checked against the console
and the trusted values of leads.txt and positions.txt: the values shown at the opening lead and
after a click, typed and keyed play, undo and redo, shared links, changes of trumps and
declarer, refusals, failed solves, hand-record files, the declarer's view, the layout at
1366x768, 1400x1000 and 390 px, accessibility hooks and dark mode. Screenshots go to OUTDIR.

With AXE, the path of axe-core's axe.min.js, the page is also checked for accessibility, light
and dark: fresh, with a file loaded and after a review.

Usage: browser_test.py TENACE_WEB TENACE TENACE_BATCH DATA_DIR OUTDIR [AXE]. Exits 77 (skipped) when
Chromium, its driver or Selenium is not installed; CHROMIUM and CHROMEDRIVER name Chromium and its
driver when they are not on PATH.
"""
import base64
import itertools
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request
from concurrent.futures import ThreadPoolExecutor
from urllib.parse import quote

CHROMIUM = os.environ.get("CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")
DRIVER = os.environ.get("CHROMEDRIVER") or shutil.which("chromedriver")
if not CHROMIUM or not DRIVER:
    print("skipped: chromium and chromium-driver are not installed")
    sys.exit(77)

try:
    from selenium import webdriver  # noqa: E402 (only once Chromium is known to be there)
except ImportError:
    print("skipped: python3-selenium is not installed")
    sys.exit(77)
from selenium.common.exceptions import TimeoutException  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

TENACE_WEB, TENACE, TENACE_BATCH, DATA_DIR, OUTDIR = sys.argv[1:6]
AXE = open(sys.argv[6]).read() if len(sys.argv) > 6 else None
SEATS = "NESW"
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED:", message)


def data_lines(name):
    return [l for l in open(os.path.join(DATA_DIR, name)) if l.strip() and l[0] != "#"]


def lead_line(index):
    words = data_lines("leads.txt")[index].split()
    values = {w[:2]: int(w[3:]) for w in words[6:19]}
    return words[0], words[1], words[2:6], values, int(words[19][5:])


def position_line(index):
    """A mid-play position: declarer, trumps, hands, cards played, seat to play and values."""
    head, cards, tail = data_lines("positions.txt")[index].split("|")
    words, tail = head.split(), tail.split()
    return (words[0], words[1], words[2:6], cards.split(), tail[0], int(tail[1]),
            {w[:2]: int(w[3:]) for w in tail[2:]})


def console_last_values(hands, trumps, declarer, cards):
    """The settled values the console shows after playing `cards`: overall and per card."""
    args = [TENACE] + ["-" + s.lower() + h for s, h in zip(SEATS, hands)] + ["-t" + trumps, "-d" + declarer]
    run = subprocess.run(args, input="\n".join(cards) + "\n", capture_output=True, text=True, timeout=120)
    piece = run.stdout.split("Play: ")[len(cards)]
    lines = piece.strip("\n").split("\n")
    overall = int(lines[-2].split(": ")[1])
    values = {m[0]: int(m[1]) for m in re.findall(r"(\w\w): (\d+)", lines[-1])}
    return overall, values


def console_par(hands, board):
    args = [TENACE, "-p", "-b%d" % board] + ["-" + s.lower() + h for s, h in zip(SEATS, hands)]
    return subprocess.run(args, capture_output=True, text=True, timeout=120).stdout.split("\n")


def batch_review(path):
    """tenace-batch's review of a file, one JSON record a board."""
    return subprocess.run([TENACE_BATCH, "--review", "-q", "-f", "json", path],
                          capture_output=True, text=True, timeout=120).stdout


def link(deal, trumps, declarer, cards=(), board=1):
    fragment = "#deal=%s&trumps=%s&declarer=%s&board=%d" % (quote(deal, safe=""), trumps, declarer, board)
    return fragment + ("&play=" + ",".join(cards) if cards else "")


def chromium_options(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ("--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--disable-dev-shm-usage", "--user-data-dir=" + profile, "--window-size=1400,1000"):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    return options


os.makedirs(OUTDIR, exist_ok=True)
# The deals played: one of leads.txt and a position of positions.txt.
declarer, trumps, hands, lead_values, best = lead_line(1)
lead = min(lead_values, key=lambda c: (lead_values[c], c))  # the lead with the lowest value
other_trumps = "N" if trumps != "N" else "S"
p_declarer, p_trumps, p_hands, p_cards, p_seat, p_overall, p_values = position_line(0)
# What the console and tenace-batch answer, worked out while the browser starts and plays.
side_work = ThreadPoolExecutor(4)
batch_reviews = {name: side_work.submit(batch_review, os.path.join(DATA_DIR, name))
                 for name in ("bbo-export.pbn", "bbo-hand.lin")}
console_answers = {
    "after the lead": side_work.submit(console_last_values, hands, trumps, declarer, [lead]),
    "par": side_work.submit(console_par, hands, 1),
    "north in spades": side_work.submit(console_last_values, hands, "S", "N", []),
    "other trumps": side_work.submit(console_last_values, hands, other_trumps, declarer, []),
    "six cards": side_work.submit(console_last_values, p_hands, p_trumps, p_declarer, p_cards[:6]),
}
profile = tempfile.mkdtemp(prefix="tenace-chromium-")
server = subprocess.Popen([TENACE_WEB, "--port", "0"], stdout=subprocess.PIPE, text=True)
try:
    url = re.search(r"http://\S+", server.stdout.readline()).group(0)
    browser = webdriver.Chrome(service=Service(DRIVER), options=chromium_options(profile))
    browser.set_script_timeout(90)  # the page's own waits give up after a minute
    try:
        def find(css):
            return browser.find_element(By.CSS_SELECTOR, css)

        def script(text, *args):
            return browser.execute_script("return " + text, *args)

        # The page as the checks read it, in one call: the solve's state and the status, the seat to
        # play, each playable card's value as the server gives it (its side's tricks from now on)
        # and its badge, the cards played, the cards on the table, the messages shown and the address.
        page_state_script = (
            "(() => { const status = document.getElementById('status');"
            "  const playable = [...document.querySelectorAll('button.card.playable')];"
            "  const shown = (id) => { const e = document.getElementById(id); return e.checkVisibility() ? e.innerText : ''; };"
            "  return {state: status.dataset.state, status: status.innerText,"
            "    overall: status.dataset.overall ? Number(status.dataset.overall) : null,"
            "    seat: document.querySelector('.hand.to-play')?.dataset.seat,"
            "    values: Object.fromEntries(playable.map((b) => [b.dataset.card, Number(b.dataset.tricks)])),"
            "    badges: Object.fromEntries(playable.map((b) => [b.dataset.card, b.nextElementSibling.textContent])),"
            "    played: document.querySelectorAll('#history .played:not(.unplayed)').length,"
            "    trick: [...document.querySelectorAll('#trick .card')].map((e) => e.dataset.card),"
            "    error: shown('error'), notice: shown('notice'), address: location.href}; })()")

        def page():
            return script(page_state_script)

        def wait_for(condition, *args, first=None):
            """Waits in the page until the JavaScript expression `condition` (over arguments[0], ...) is
            true, polling it every 10 ms for up to a minute, and returns its value: one call to the
            browser however long it takes. An expression that throws counts as not yet true. The
            expression `first`, run once before, may refuse to go on with a message."""
            refused, met, value = browser.execute_async_script(
                "const done = arguments[arguments.length - 1], end = Date.now() + 60000;"
                "const refused = %s; if (refused) return done([refused, false, null]);"
                "const poll = () => { let value; try { value = (%s); } catch (error) { value = undefined; }"
                "  if (value || Date.now() > end) done(['', Boolean(value), value ?? null]); else setTimeout(poll, 10); };"
                "poll();" % (first or "''", condition), *args)
            if refused:
                raise AssertionError(refused)
            if not met:
                raise TimeoutException("the page never came to " + condition)
            return value

        settled_state = "document.getElementById('status').dataset.state === 'settled' && " + page_state_script

        # The review of the play is shown, and its opening says arguments[0].
        review_shown = ("document.getElementById('review').checkVisibility() &&"
                        "  document.getElementById('review-start').innerText.includes(arguments[0])")

        def review_saying(words, css=None):
            """The opening of the review of the play once it is shown and says `words` (after a click
            on `css`), or as it stands when it never does."""
            try:
                wait_for(review_shown, words, first=css and "%s(%s)" % (press_script, json.dumps(css)))
            except TimeoutException:
                pass
            return texts(start="review-start")["start"]

        def settled():
            """Waits until the values of the position shown are settled; what the page then shows."""
            return wait_for(settled_state)

        # A click on the control that a selector picks, once the page finds that a pointer could
        # make it: shown, enabled, and on top where the pointer lands, its middle, scrolled into view
        # first (in the window and in every box that scrolls it) if it is out of sight. Gives why
        # not, or '' once clicked.
        press_script = (
            "((css) => { const e = document.querySelector(css);"
            "  const why = (reason) => 'no click reaches ' + css + ': ' + reason;"
            "  if (!e) return why('there is none');"
            "  if (!e.checkVisibility({checkOpacity: true, checkVisibilityCSS: true})) return why('it is not shown');"
            "  if (e.disabled) return why('it is disabled');"
            "  const middle = () => { const r = e.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; };"
            "  const inSight = ([x, y]) => { if (x < 0 || y < 0 || x > innerWidth || y > innerHeight) return false;"
            "    for (let box = e.parentElement; box && box !== document.body; box = box.parentElement) {"
            "      const r = box.getBoundingClientRect();"
            "      if (getComputedStyle(box).overflowY !== 'visible' && (x < r.left || y < r.top || x > r.right || y > r.bottom))"
            "        return false; }"
            "    return true; };"
            "  if (!inSight(middle())) e.scrollIntoView({block: 'end', inline: 'nearest'});"
            "  const [x, y] = middle(), top = document.elementFromPoint(x, y);"
            "  if (!e.contains(top)) return why('it is covered by ' + (top ? top.id || top.className || top.tagName : 'nothing'));"
            "  e.click(); return ''; })")

        def press(css, until="true", *args):
            """Clicks the control `css` picks as a pointer would reach it (press_script), then waits
            until the JavaScript expression `until` (over `args`) is true, as wait_for does; its value."""
            return wait_for(until, *args, first="%s(%s)" % (press_script, json.dumps(css)))

        def choose(**fields):
            """Sets each field (its id, with _ for -) as a user's choice does, with its change event; a
            list must offer the value. A field that already holds its value is left alone."""
            problem = script(
                "(() => { for (const [id, value] of arguments[0]) { const e = document.getElementById(id);"
                "  if (e.tagName === 'SELECT' && ![...e.options].some((o) => o.value === value))"
                "    return id + ' offers no ' + JSON.stringify(value);"
                "  if (e.value === value) continue;"
                "  e.value = value; e.dispatchEvent(new Event('change', {bubbles: true})); } return ''; })()",
                [[field.replace("_", "-"), value] for field, value in fields.items()])
            if problem:
                raise AssertionError(problem)

        def fill(**fields):
            """Puts each text (by field id, with _ for -) in its field, as typed: the input event follows."""
            script("arguments[0].forEach(([id, text]) => { const e = document.getElementById(id); e.value = text;"
                   "  e.dispatchEvent(new Event('input', {bubbles: true})); })",
                   [[field.replace("_", "-"), text] for field, text in fields.items()])

        def hand_cards(seat):
            return set(script("[...document.querySelectorAll('.hand[data-seat=%s] .card:not([hidden])')]"
                              "  .map((b) => b.dataset.card)" % seat))

        def cards_shown(css):
            """The cards of the elements that `css` picks, in the page's order."""
            return script("[...document.querySelectorAll(arguments[0])].map((e) => e.dataset.card)", css)

        def texts(**picks):
            """The text shown by each element (by id, with _ for -), '' for one not shown."""
            return script("Object.fromEntries(arguments[0].map(([name, id]) => { const e = document.getElementById(id);"
                          "  return [name, e.checkVisibility() ? e.innerText : '']; }))",
                          [[name, id.replace("_", "-")] for name, id in picks.items()])

        def shown(*ids):
            """Whether each element named, by id, is shown."""
            return script("Object.fromEntries(arguments[0].map((id) => [id, document.getElementById(id).checkVisibility()]))",
                          list(ids))

        def values_of(*ids):
            """The value of each form field named, by id."""
            return script("arguments[0].map((id) => document.getElementById(id).value)", list(ids))

        def enter_deal(text, trumps=None, declarer=None):
            fill(deal_text=text)
            if trumps:
                choose(trumps=trumps)
            if declarer:
                choose(declarer=declarer)
            press("#set-deal")

        links_opened = itertools.count(1)

        def open_link(fragment):
            """Opens the link `fragment` in a new page; what it shows once settled. Each address
            differs before its fragment (?open=N), so that the browser loads the page anew, as from
            a link, in the renderer it has."""
            browser.get("%s?open=%d%s" % (url, next(links_opened), fragment))
            return settled()

        def resize(width, height):
            """Sets the window's size and waits until the page is laid out in it."""
            browser.set_window_size(width, height)
            wait_for("innerWidth === arguments[0]", width)
            browser.execute_async_script("requestAnimationFrame(() => requestAnimationFrame(arguments[0]))")

        def controls_boxes():
            """Where the play's controls and the table are on the page."""
            return script("Object.fromEntries(['deal-start', 'trick-start', 'undo', 'redo', 'play-input', 'felt', 'trick']"
                          "  .map((id) => { const r = document.getElementById(id).getBoundingClientRect();"
                          "                 return [id, [r.left + scrollX, r.top + scrollY, r.width, r.height]]; }))")

        def box_of(css):
            return script("(({left, top, right, bottom}) => [left, top, right, bottom])("
                          "  document.querySelector(arguments[0]).getBoundingClientRect())", css)

        def play_to_the_end(watched):
            """Plays the rest of the deal a card at a time, the first card the seat to play may play,
            without waiting for its values (in one script, for speed). After each card: what of the
            elements `watched` picks is drawn but out of sight, outside the window or scrolled away
            in a box that holds it; whether the page scrolls; and where the trick lies on the page."""
            return script(
                "(() => { const seen = []; let card;"
                "  const inside = (r, box) => r.left >= box.left - 0.5 && r.top >= box.top - 0.5 &&"
                "                             r.right <= box.right + 0.5 && r.bottom <= box.bottom + 0.5;"
                "  const inSight = (e) => { const r = e.getBoundingClientRect();"
                "    if (!inside(r, {left: 0, top: 0, right: innerWidth, bottom: innerHeight})) return false;"
                "    for (let box = e.parentElement; box; box = box.parentElement)"
                "      if (getComputedStyle(box).overflowY !== 'visible' && box !== document.body &&"
                "          !inside(r, box.getBoundingClientRect())) return false;"
                "    return true; };"
                "  while ((card = document.querySelector('button.card.playable'))) {"
                "    card.click();"
                "    seen.push([[...document.querySelectorAll(arguments[0])].filter((e) => e.checkVisibility() && !inSight(e))"
                "      .map((e) => e.dataset.seat || e.id || e.textContent),"
                "      document.documentElement.scrollHeight > innerHeight,"
                "      (({left, top, right, bottom}) => [left + scrollX, top + scrollY, right + scrollX, bottom + scrollY])("
                "        document.getElementById('trick').getBoundingClientRect())]);"
                "  }"
                "  return seen; })()", watched)

        def screenshot(name):
            """Saves the window as OUTDIR/`name` (a PNG), encoded for speed rather than size."""
            shot = browser.execute_cdp_cmd("Page.captureScreenshot", {"format": "png", "optimizeForSpeed": True})
            with open(os.path.join(OUTDIR, name), "wb") as out:
                out.write(base64.b64decode(shot["data"]))

        def color_scheme(scheme):
            browser.execute_cdp_cmd("Emulation.setEmulatedMedia",
                                    {"features": [{"name": "prefers-color-scheme", "value": scheme}]})

        def accessible(moment):
            """axe-core's rules, the check that a label holds the visible text too, on the page as
            it is, light and dark: no violation."""
            if AXE is None:
                return
            if not script("typeof axe !== 'undefined'"):
                browser.execute_script(AXE)
            for scheme in ("light", "dark"):
                color_scheme(scheme)
                found = browser.execute_async_script(
                    "const done = arguments[0];"
                    "axe.run(document, {rules: {'label-content-name-mismatch': {enabled: true}}, resultTypes: ['violations']})"
                    "  .then((r) => done(r.violations.map((v) => [v.id, v.nodes.length,"
                    "                                             v.nodes.slice(0, 3).map((n) => n.target.join(' '))])),"
                    "        (error) => done([['axe failed', 0, [String(error)]]]));")
                check(not found, "%s, %s: axe-core finds %s" % (moment, scheme, found))
            color_scheme("light")

        browser.get(url)
        settled()
        press("#copy-link")
        accessible("a fresh page, its link shown")

        # A deal of leads.txt pasted with its trumps and declarer: the opening lead's values, the
        # badges counting the declarer's tricks, the best cards and the cards' accessible names.
        deal = "N:" + " ".join(hands)
        enter_deal(deal, trumps, declarer)
        now = settled()
        leader = SEATS[(SEATS.index(declarer) + 1) % 4]
        check(now["seat"] == leader, "the opening leader %s is to play" % leader)
        check(now["values"] == lead_values, "lead values %s, expected %s" % (now["values"], lead_values))
        check(now["overall"] == best, "overall %s, expected %d" % (now["overall"], best))
        declarer_badges = {card: str(13 - value) for card, value in lead_values.items()}
        badged = {card: text for card, text in now["badges"].items() if text}
        check(badged and all(declarer_badges[card] == text for card, text in badged.items()),
              "badges count the declarer's tricks: %s" % badged)
        ranks = {"A": "ace", "K": "king", "Q": "queen", "J": "jack", "T": "ten", "9": "nine", "8": "eight",
                 "7": "seven", "6": "six", "5": "five", "4": "four", "3": "three", "2": "two"}
        suits = {"S": "spades", "H": "hearts", "D": "diamonds", "C": "clubs"}
        marks = script("({best: [...document.querySelectorAll('button.card.best')].map((e) => e.dataset.card),"
                       "  name: document.querySelector('button.card[data-card=' + arguments[0] + ']').getAttribute('aria-label'),"
                       "  live: ['status', 'announce'].map((id) => document.getElementById(id).getAttribute('aria-live')),"
                       "  runs: document.querySelectorAll('.hand.to-play .card.run-start').length,"
                       "  badges: document.querySelectorAll('.hand.to-play .value:not(.in-run):not([hidden])').length})", lead)
        check(set(marks["best"]) == {c for c, v in lead_values.items() if v == best}, "best cards marked: %s" % marks["best"])
        shown_rank = {"T": "10"}.get(lead[1], lead[1])
        symbol = {"S": "♠", "H": "♥", "D": "♦", "C": "♣"}[lead[0]]
        check(marks["name"].startswith("%s %s, %s of %s, %d tricks" % (shown_rank, symbol, ranks[lead[1]], suits[lead[0]],
                                                                     13 - lead_values[lead])),
              "a card's accessible name: %r" % marks["name"])
        check(marks["live"] == [None, "polite"], "only the announcer is live: %s" % marks["live"])
        # Runs of equal cards carry one badge: one shown badge per run of the hand to play.
        check(marks["runs"] == marks["badges"], "one badge per run: %d runs, %d badges" % (marks["runs"], marks["badges"]))

        # Click the lead with the lowest value; the next seat's values are the console's, and
        # the announcer speaks once, with the settled result.
        browser.execute_script("window.announced = []; new MutationObserver(() => announced.push("
                               "document.getElementById('announce').textContent)).observe("
                               "document.getElementById('announce'), {childList: true, characterData: true, subtree: true});")
        find("button.card.playable[data-card=%s]" % lead).click()
        now = settled()
        next_seat = SEATS[(SEATS.index(leader) + 1) % 4]
        console_overall, console_values = console_answers["after the lead"].result()
        check(now["seat"] == next_seat, "%s plays second" % next_seat)
        check(now["values"] == console_values, "second seat %s, console %s" % (now["values"], console_values))
        check(now["overall"] == console_overall == 13 - lead_values[lead],
              "second seat's overall %s, console %d" % (now["overall"], console_overall))
        announced = script("announced")
        check(len(announced) == 1 and announced[0] == now["status"],
              "the announcer spoke once, the settled status: %s, %r" % (announced, now["status"]))
        check(cards_shown("#trick .slot[data-seat=%s] .card" % leader) == [lead], "the lead lies on the table")

        # The arrow keys scroll unless focus is on the table; there ← takes the card back.
        find("body").send_keys(Keys.ARROW_UP)
        time.sleep(0.3)
        now = page()
        check(now["played"] == 1 and now["state"] == "settled", "↑ outside the table takes nothing back")
        felt = find("#felt")
        felt.send_keys(Keys.ARROW_LEFT)
        now = settled()
        check(now["values"] == lead_values, "after ← on the table: %s" % now["values"])
        check(not now["trick"], "after undo the table is empty")

        # Typed play, a typed non-card refused, Backspace to undo; a card played from the keyboard.
        play = find("#play-input")
        play.send_keys(lead.lower() + Keys.ENTER)
        now = settled()
        check(now["values"] == console_values, "typed lead: %s" % now["values"])
        play.send_keys("zz" + Keys.ENTER)
        check("Invalid play" in page()["error"], "a typed non-card is refused")
        find("body").send_keys(Keys.BACKSPACE)
        now = settled()
        check(now["values"] == lead_values, "after Backspace: %s" % now["values"])
        # Tens as 10, in the Play field and typed on the table.
        ten = min(c for c in lead_values if c[1] == "T")
        play.clear()
        play.send_keys(ten[0].lower() + "10" + Keys.ENTER)
        now = settled()
        check(now["played"] == 1 and now["trick"] == [ten], "%s10 played" % ten[0])
        press("#undo")
        felt.send_keys(ten[0] + "10")
        now = settled()
        check(now["played"] == 1 and now["trick"] == [ten], "%s10 typed" % ten[0])
        press("#undo", settled_state)
        felt.send_keys(Keys.TAB)
        focused = browser.switch_to.active_element
        check(focused.get_attribute("data-card") in lead_values, "Tab from the table reaches a playable card")
        focused.send_keys(Keys.ENTER)
        now = settled()
        check(now["played"] == 1 and now["seat"] == next_seat, "Enter on a card plays it")
        check(script("document.activeElement.dataset.card") in now["values"], "focus moves on to a card of the next seat")
        press("#undo", settled_state)
        # A card redrawn by a solver's step between press and release still plays.
        ActionChains(browser).move_to_element(find("button.card.playable[data-card=%s]" % lead)).click_and_hold().perform()
        script("import('/render.js').then((page) => page.render())")
        ActionChains(browser).release().perform()
        now = settled()
        check(now["played"] == 1 and now["values"] == console_values, "a card redrawn while pressed plays")
        press("#undo", settled_state)

        # Clicks sent while values stream in play their cards: the page redraws the hand at
        # every step of a solve that never ends, between each find and its click.
        browser.execute_script(
            "window.realFetch = window.fetch; window.steps = 0;"
            "window.fetch = (path, options) => path !== '/api/stream' ? realFetch(path, options) :"
            "  Promise.resolve(new Response(new ReadableStream({start(stream) {"
            "    const cards = ['S', 'H', 'D', 'C'].flatMap((s) => [...'AKQJT98765432'].map((r) => s + r));"
            "    const timer = setInterval(() => {"
            "      const low = ++window.steps % 4, step = {overall: {low, high: low + 4},"
            "                                              cards: cards.map((card) => ({card, low, high: low + 4}))};"
            "      stream.enqueue(new TextEncoder().encode('event: step\\ndata: ' + JSON.stringify(step) + '\\n\\n'));"
            "    }, 5);"
            "    options.signal.addEventListener('abort', () => { clearInterval(timer); stream.error(new Error('aborted')); });"
            "  }}), {status: 200}));"
            "return import('/solve.js').then((page) => page.changed());")
        trick_cards = []
        for _ in range(4):
            wait_for("document.querySelector('button.card.playable + .value.range:not([hidden])')")
            card = browser.find_elements(By.CSS_SELECTOR, "button.card.playable")[-1]
            steps = script("window.steps")
            wait_for("window.steps >= arguments[0] + 5", steps)
            trick_cards.append(card.get_attribute("data-card"))
            card.click()
            wait_for("document.querySelectorAll('#history .played:not(.unplayed)').length === arguments[0]", len(trick_cards))
        on_table = cards_shown("#trick .card")
        check(sorted(on_table) == sorted(trick_cards), "clicks while values stream in: %s on the table" % on_table)
        browser.execute_script("window.fetch = window.realFetch;")
        now = press("#deal-start", settled_state)
        check(now["values"] == lead_values, "back at the lead after the streamed clicks: %s" % now["values"])

        # The table and par panel, as the console's par analysis of board 1.
        # Each cell's text by its seat and strain, and the par line, once the par line holds arguments[0].
        table_and_par = ("document.getElementById('par').innerText.includes(arguments[0]) &&"
                         "  [Object.fromEntries([...document.querySelectorAll('td[data-cell]')]"
                         "     .map((e) => [e.dataset.cell, e.innerText])), document.getElementById('par').innerText]")
        cells, par_text = press("#table-button", table_and_par, "Par:")
        console = console_answers["par"].result()
        rows = {line[0]: line[2:] for line in console[:4]}
        for seat in "NSEW":
            levels = "".join("-" if int(cells[seat + s]) < 7 else str(int(cells[seat + s]) - 6) for s in "CDHSN")
            check(levels == rows[seat], "table row %s: %s, console %s" % (seat, levels, rows[seat]))
        check(par_text.endswith(console[4]), "par line %r, console %r" % (par_text, console[4]))
        # A click on a cell plays its contract: North in spades, at the level its tricks make.
        north_spades = int(cells["NS"])
        now = press("td[data-cell=NS] button", settled_state)
        console_overall, _ = console_answers["north in spades"].result()
        contract = values_of("level", "trumps", "declarer")
        check(contract == [str(max(1, north_spades - 6)), "S", "N"] and
              now["overall"] == console_overall and 13 - now["overall"] == north_spades,
              "a cell sets its contract: %s, overall %s" % (contract, now["overall"]))
        choose(level="", trumps=trumps, declarer=declarer)
        now = settled()
        check(now["values"] == lead_values, "the contract back: %s" % now["values"])

        # The Simulate panel: a long run of leads that Stop ends, then a short one whose rows
        # are the leads of the leader's hand with their figures.
        choose(level="3", sim_question="leads")
        fill(sim_count="2000")
        press("#sim-start", "Number(document.getElementById('sim-progress').value) > 0")
        press("#sim-stop",
              "document.getElementById('sim-status').innerText === 'Stopped.' && !document.getElementById('sim-start').disabled")
        check(not shown("sim-result")["sim-result"], "a stopped run shows no result")
        fill(sim_count="4")
        status, rows = press(
            "#sim-start", "document.getElementById('sim-result').checkVisibility() && [document.getElementById('sim-status').innerText,"
            "  [...document.querySelectorAll('#sim-result tbody tr')].map((row) => [...row.cells].map((c) => c.innerText))]")
        check(status.startswith("4 deals"), "the short run's status: %r" % status)
        check(rows and all(len(r) == 4 and r[2].endswith("%") for r in rows), "lead rows: %s" % rows)
        suit_of = {"\u2660": "S", "\u2665": "H", "\u2666": "D", "\u2663": "C"}
        leads = [suit_of[card[0]] + card[1:] for r in rows for card in r[0].split(" ")]
        check(sorted(leads) == sorted(hand_cards(leader)), "the leads are the leader's %s: %s"
              % (hand_cards(leader), leads))

        # Two contracts compared, both vulnerable, the first by the table's declarer as it is
        # left out: the page shows what the API answers for the same deals.
        choose(sim_question="contracts", sim_vulnerable="Both")
        fill(sim_count="3", sim_first="3NT", sim_second="5C:" + declarer)
        shown_rows, sim_status = press(
            "#sim-start", "document.getElementById('sim-comparison').checkVisibility() &&"
            "  [[...document.querySelectorAll('#sim-comparison tbody tr')].map((row) => [...row.cells].map((c) => c.innerText)),"
            "   document.getElementById('sim-status').innerText]")
        compared = ["3NT:" + declarer, "5C:" + declarer]
        asked = {"question": "contracts", "deal": deal, "compare": compared, "vulnerable": "Both",
                 "count": 3, "seed": 1, "condition": ""}
        stream = urllib.request.urlopen(urllib.request.Request(
            url + "api/simulate", data=json.dumps(asked).encode(), headers={"Content-Type": "application/json"}),
            timeout=60).read().decode()
        comparison = json.loads(stream.split("event: result\ndata: ")[1].split("\n")[0])["comparison"]
        imps, share = comparison["imps"]["mean"], comparison["matchpoints"]["mean"]
        expected = [[comparison["score"][0]["mean"], imps, 100 * share],
                    [comparison["score"][1]["mean"], -imps, 100 * (1 - share)]]

        def shown_figure(text):
            return float(text.split("\u00b1")[0].strip().replace("\u2212", "-").rstrip("%"))

        check(len(shown_rows) == 2 and all(abs(shown_figure(row[1 + i]) - figures[i]) < 0.051
                                           for row, figures in zip(shown_rows, expected) for i in range(3)),
              "the comparison %s, the API's %s" % (shown_rows, expected))
        check(sim_status.endswith("vulnerable: Both."), "the run's vulnerability: %r" % sim_status)
        find(".sim-panel").screenshot(os.path.join(OUTDIR, "simulate.png"))
        choose(level="")

        # A bad deal is refused, saying why, and the deal on the table stays; new trumps then
        # apply to the deal on the table, not to the refused one in the field.
        enter_deal(deal[:-1])
        now = page()
        check("West holds 12 cards, not 13" in now["error"], "the refusal says why: %r" % now["error"])
        check(now["values"] == lead_values, "the deal shown stays after a refusal")
        choose(trumps=other_trumps)
        now = settled()
        console_overall, _ = console_answers["other trumps"].result()
        check(now["overall"] == console_overall, "new trumps on the deal on the table: %s, console %d"
              % (now["overall"], console_overall))
        contract = script("document.querySelector('#contract b').innerText")
        check(contract.endswith({"N": "NT"}.get(other_trumps, "♠")), "the table shows the new trumps: %r" % contract)
        choose(trumps=trumps)
        settled()

        # Refusals and the forms a deal may take: a duplicate card says who holds it and what is
        # missing; a PBN tag, a deal without N:, tens as 10 and "-" for a hand are taken.
        north, east, south, west = hands
        taken, lost = "S" + east[0], "S" + north[0]
        enter_deal("N:%s %s %s %s" % (east[0] + north[1:], east, south, west))
        error = page()["error"]
        check("%s is held by both North and East; no hand holds %s" % (taken, lost) in error,
              "the duplicate's holders and the card missing: %r" % error)
        for form in ('[Deal "%s"]' % deal, " ".join(hands), "N:%s %s %s -" % (north, east, south),
                     deal.replace("T", "10")):
            enter_deal(form)
            now = settled()
            check(not now["error"] and now["values"] == lead_values, "the deal %r is taken: %r" % (form, now["error"]))
        check(hand_cards("W") == {s + r for s, ranks in zip("SHDC", west.split(".")) for r in ranks},
              "the hand not given is the cards left")
        # An ending, entered and linked: two cards a hand, North the top spades, East the next
        # two, South two hearts, West two diamonds, worked out by hand. Declarer South puts West
        # on lead, whose diamonds take both tricks at no trumps; the table gives the tricks of
        # each seat's side on lead, and a cell puts that seat on lead.
        ending = "N:AK... QJ... .32.. ..32."
        enter_deal(ending, "N", "S")
        now = settled()
        check(not now["error"] and now["seat"] == "W" and now["overall"] == 2 and now["values"] == {"D2": 2, "D3": 2},
              "the ending entered, West on lead: %r %s" % (now["error"], now["values"]))
        cells, _ = press("#table-button", table_and_par, "An ending of 2 tricks")
        led = {seat: "".join(cells[seat + s] for s in "CDHSN") for seat in "NESW"}
        check(led == {"N": "20222", "E": "02000", "S": "20222", "W": "22002"}, "each leader's tricks: %s" % led)
        now = press("td[data-cell=SH] button", settled_state)
        check(values_of("declarer", "trumps") == ["E", "H"] and now["seat"] == "S" and now["overall"] == 2,
              "a cell of the ending puts South on lead in hearts")
        now = open_link(link(ending, "N", "E"))
        check(now["seat"] == "S" and now["values"] == {"H2": 2, "H3": 2}, "the ending's link: %s" % now["values"])
        enter_deal("N:AK... Q... J... T...")
        error = page()["error"]
        check("North holds 2 cards, East 1: every hand holds as many cards" in error,
              "an ending of unequal hands is refused: %r" % error)

        favicon = browser.execute_async_script(
            "const done = arguments[0]; Promise.all(['/favicon.ico', '/favicon.svg'].map((p) => fetch(p)"
            ".then((r) => r.status + ' ' + r.headers.get('content-type')))).then(done);")
        check(all(answer.startswith("200 image/svg") for answer in favicon), "the favicon is served: %s" % favicon)

        # A shared link restores a position in the middle of a trick with the trusted values,
        # tens written 10; its trick history goes back to the first trick on a click.
        check(len(p_cards) % 4 != 0, "the position is in the middle of a trick")
        p_deal = "N:" + " ".join(p_hands)
        now = open_link(link(p_deal, p_trumps, p_declarer, [c.replace("T", "10") for c in p_cards]))
        check(now["seat"] == p_seat, "the link's seat to play %s" % now["seat"])
        check(now["values"] == p_values and now["overall"] == p_overall,
              "the link's values %s, trusted %s" % (now["values"], p_values))
        check(len(now["trick"]) == len(p_cards) % 4, "the trick in progress shows")
        check("play=" + ",".join(p_cards) in now["address"], "the address keeps the play")
        browser.refresh()
        now = settled()
        check(now["values"] == p_values, "a reload keeps the position")
        rows = script("[...document.querySelectorAll('#history .trick-row')]"
                      "  .map((row) => [...row.querySelectorAll('.played')].map((e) => e.dataset.card))")
        check(len(rows) == (len(p_cards) + 3) // 4, "one history row a trick: %d" % len(rows))
        check(rows and rows[0] == p_cards[:4], "the first trick's cards %s" % rows[:1])
        now = press("#history .trick-row", settled_state)
        check(now["played"] == 4 and len(cards_shown("#trick.completed .card")) == 4, "a click on trick 1 goes back to its end")
        press("#copy-link")
        check("play=" + ",".join(p_cards[:4]) in script("document.getElementById('link-box').value"),
              "copy link gives the position")

        # Back and Forward step through the play, one history entry a trick (each at the last
        # position shown in it), and keep the line to redo.
        open_link(link(p_deal, p_trumps, p_declarer, p_cards[:8]))
        press("#deal-start", settled_state)
        for _ in range(5):
            press("#redo")
        settled()
        steps = []
        for step in (browser.back, browser.back, browser.forward, browser.forward):
            step()
            steps.append(settled()["played"])
        line = cards_shown("#history .played")
        check(steps == [3, 8, 3, 5] and len(line) == 8,
              "Back, Back, Forward, Forward: %s cards played, %d in the line" % (steps, len(line)))

        # A link with a field the page cannot take says so, shows the rest and keeps the address;
        # a link whose deal is refused says why and keeps the address too.
        bad_field = link(p_deal, p_trumps, p_declarer, p_cards[:4]).replace("&board=1", "&board=1&level=9")
        now = open_link(bad_field)
        check("level=9" in now["notice"] and now["played"] == 4 and now["address"].endswith(bad_field),
              "a bad field: %r, %s" % (now["notice"], now["address"]))
        bad_deal = link(p_deal[:-3], p_trumps, p_declarer)
        now = open_link(bad_deal)
        check("deal is refused" in now["notice"] and now["address"].endswith(bad_deal),
              "a bad deal: %r, %s" % (now["notice"], now["address"]))
        open_link(link(p_deal, p_trumps, p_declarer, p_cards))

        # Six quick clicks at one place on Redo play six cards: nothing moves under the pointer
        # while the status changes. The values are those after the sixth.
        press("#deal-start", settled_state)
        still = controls_boxes()
        clicks = ActionChains(browser).move_to_element(find("#redo"))
        for _ in range(6):
            clicks.click()
        clicks.perform()
        now = settled()
        console_overall, console_values = console_answers["six cards"].result()
        check(now["played"] == 6 and now["values"] == console_values, "six quick redos: %d played" % now["played"])

        # A failed request and a cut-off solve stop the spinner and say so; Try again recovers.
        failed_state = "document.getElementById('status').dataset.state === 'idle' && " + page_state_script

        browser.execute_script("window.realFetch = window.fetch;"
                               "window.fetch = () => Promise.reject(new TypeError('offline'));")
        now = press("#undo", failed_state)
        check("cannot be reached" in now["error"] and "No values" in now["status"], "a failed request: %r" % now["error"])
        boxes = controls_boxes()
        check(boxes == still, "an error and Try again move nothing: %s, before %s" % (boxes, still))
        browser.execute_script("window.fetch = () => Promise.resolve(new Response(new ReadableStream("
                               "{start(c) { c.error(new Error('cut')); }}), {status: 200}));")
        now = press("#undo", failed_state)
        check("cut off" in now["error"], "a cut-off solve: %r" % now["error"])
        # Tried again, a stream the server stopped at its time limit ends with an error event,
        # whose message is shown.
        browser.execute_script("window.fetch = () => Promise.resolve(new Response("
                               "'event: error\\ndata: {\"error\": \"stopped at the time limit\"}\\n\\n', {status: 200}));")
        now = press("#retry", failed_state)
        check("stopped at the time limit" in now["error"], "a stream ended by an error event: %r" % now["error"])
        press("#copy-link")
        boxes = controls_boxes()
        check(boxes == still, "a message and the link box move nothing: %s" % boxes)
        browser.execute_script("window.fetch = window.realFetch;")
        now = press("#retry", settled_state)
        check(now["played"] == 4 and not now["error"], "Try again solves the position")
        # A busy server is asked again.
        browser.execute_script("window.busy = 2; window.fetch = (path, options) => window.busy-- > 0 ?"
                               "  Promise.resolve(new Response('{\"error\": \"busy\"}', {status: 503})) :"
                               "  window.realFetch(path, options);")
        now = press("#undo", settled_state)
        check(now["played"] == 3 and not now["error"] and script("window.busy") < 0, "a busy server is asked again")
        browser.execute_script("window.fetch = window.realFetch;")
        press("#redo", settled_state)

        # Trumps and declarer keep the deal and what of the play stands; the four hands entered.
        press("#hands-entry summary")
        fill(**{"hand_" + seat: hand for seat, hand in zip(SEATS, p_hands)})
        press("#set-deal", settled_state)
        press("#hands-entry summary")
        for _ in range(5):  # the page shows each position at once, before its values
            browser.find_elements(By.CSS_SELECTOR, "button.card.playable")[0].click()
        settled()
        line = cards_shown("#history .played")
        fill(deal_text=deal)  # another deal typed, not played
        choose(trumps="N" if p_trumps != "N" else "S")
        now = settled()
        check(hand_cards("N") <= {s + r for s, ranks in zip("SHDC", p_hands[0].split(".")) for r in ranks},
              "new trumps keep the deal on the table, not the one in the field")
        check(now["played"] == 5 or "set aside" in now["notice"],
              "new trumps keep the play or say why: %d, %r" % (now["played"], now["notice"]))
        choose(trumps=p_trumps)
        settled()
        new_declarer = SEATS[(SEATS.index(p_declarer) + 1) % 4]
        choose(declarer=new_declarer)
        now = settled()
        check("set aside" in now["notice"] and now["played"] == 0, "a new declarer says the play is set aside: %r" % now["notice"])
        choose(declarer=p_declarer)
        now = settled()
        check(now["played"] == 5 and "back" in now["notice"], "the old declarer brings the play back")
        check(cards_shown("#history .played") == line, "the line comes back whole")

        # The declarer's view: a contract level, results against it, the table turned.
        choose(level="3", values_view="result")
        now = page()
        results = [t for t in now["badges"].values() if t]
        check(results and all(re.fullmatch(r"=|\+\d+|−\d+", t) for t in results), "result badges %s" % results)
        check(re.search(r"3.* (makes|down)[^,]*, [+−]\d+", now["status"]),
              "the status gives the result and its score: %r" % now["status"])
        # Scores as the laws of duplicate give them: level, strain, doubled, vulnerable, tricks.
        cases = (((4, "H", 0, False, 10), 420), ((4, "H", 0, True, 10), 620), ((3, "N", 0, False, 9), 400),
                 ((3, "N", 1, True, 9), 750), ((1, "C", 1, False, 8), 240), ((2, "S", 1, False, 8), 470),
                 ((4, "S", 0, True, 8), -200), ((3, "N", 1, False, 5), -800), ((6, "N", 0, True, 12), 1440),
                 ((7, "D", 2, True, 13), 2660), ((2, "H", 2, True, 5), -1600), ((1, "N", 2, False, 9), 960))
        scores = script("import('/scoring.js').then((page) => arguments[0].map((args) => page.contractScore(...args)))",
                        [args for args, _ in cases])
        for (args, score), got in zip(cases, scores):
            check(got == score, "the score of %s: %s, expected %d" % (args, got, score))
        seats_placed = "Object.fromEntries([...document.querySelectorAll('.hand')].map((h) => [h.dataset.seat, h.dataset.place]))"
        choose(values_view="declarer")
        check(script(seats_placed)[p_declarer] == "bottom", "the declarer sits at the bottom")
        choose(bottom_seat="E")
        check(script(seats_placed)["E"] == "bottom" and box_of(".hand[data-seat=W]")[3] < box_of(".hand[data-seat=E]")[1],
              "East turned to the bottom")
        choose(bottom_seat="declarer")

        # Layout: the whole table, the values and the status without scrolling; tap targets 40 px.
        def layout(size, name, whole_table):
            resize(*size)
            width, height = size
            outside, small, scroll_width = script(
                "(() => { document.activeElement.blur(); window.scrollTo(0, 0);"
                "  const shown = [document.querySelector('.hand.to-play'),"
                "                 ...document.querySelectorAll('.hand.to-play .value:not(.in-run)')];"
                "  if (arguments[0]) shown.push(...document.querySelectorAll('.hand'), document.getElementById('status'),"
                "                               document.getElementById('trick'));"
                "  const outside = shown.filter((e) => { const r = e.getBoundingClientRect();"
                "    return r.right > innerWidth + 0.5 || r.bottom > innerHeight + 0.5 || r.left < -0.5; })"
                "    .map((e) => e.dataset.seat || e.id || e.innerText);"
                "  const small = [...document.querySelectorAll('button.card.playable, button:not(.card), select, summary, input')]"
                "    .filter((e) => e.checkVisibility({checkOpacity: true, checkVisibilityCSS: true}) &&"
                "                   Math.min(e.getBoundingClientRect().width, e.getBoundingClientRect().height) < 40)"
                "    .map((e) => e.dataset.card || e.id || e.textContent);"
                "  return [outside, small, document.documentElement.scrollWidth]; })()", whole_table)
            check(not outside, "%s: outside the %dx%d view: %s" % (name, width, height, outside))
            check(not small, "%s: tap targets under 40 px: %s" % (name, small))
            check(scroll_width <= width, "%s: no sideways scroll" % name)
            screenshot(name + ".png")

        card_width = "document.querySelector('button.card.playable').getBoundingClientRect().width"
        layout((1366, 768), "desktop-1366x768", True)
        layout((1400, 1000), "desktop-1400x1000", True)
        small_card = script(card_width)
        layout((1920, 1080), "desktop-1920x1080", True)
        check(script(card_width) > small_card * 1.1, "the table grows on a large screen")
        layout((390, 844), "phone-390", False)
        phone_trick = box_of("#trick")
        press("#undo")
        press("#undo", settled_state)
        layout((390, 844), "phone-390-second-seat", False)
        trick_box = box_of("#trick")
        check(trick_box == phone_trick, "on the phone the trick stays put: %s, %s" % (trick_box, phone_trick))
        color_scheme("dark")
        background = script("getComputedStyle(document.querySelector('.panel')).backgroundColor")
        check(background != "rgb(243, 241, 234)", "dark mode darkens the panels: %s" % background)
        screenshot("phone-390-dark.png")
        browser.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
        # Played to the end on the phone, the trick stays put (to a fraction of a pixel, as the
        # layout rounds) while the status and the hand to play change, the deal's end included.
        moves = [trick for _, _, trick in play_to_the_end("#trick")]
        settled()
        check(moves and all(max(abs(a - b) for a, b in zip(trick, phone_trick)) < 0.5 for trick in moves),
              "on the phone the trick stays at %s through the deal: %s" % (phone_trick, sorted(set(map(tuple, moves)))))
        resize(1400, 1000)

        # A PBN file of two boards: the list, a board chosen with its dealer, vulnerability and
        # contract, and its play stepped through card by card. The play section holds each trick
        # in the columns from the opening leader, whoever led it, and the [Note] of its first.
        _, _, l_hands, _, _ = lead_line(2)
        pbn = os.path.join(profile, "session.pbn")
        leader = SEATS[(SEATS.index(p_declarer) + 1) % 4]
        holder = {s + r: seat for seat, hand in zip(SEATS, p_hands) for s, ranks in zip("SHDC", hand.split(".")) for r in ranks}
        tricks = [p_cards[i:i + 4] for i in range(0, len(p_cards) - 3, 4)]
        check(len({holder[trick[0]] for trick in tricks}) > 1, "the tricks have different leaders")
        rows = ["%s=1= %s! %s %s" % tuple(next(c for c in trick if holder[c] == SEATS[(SEATS.index(leader) + k) % 4])
                                    for k in range(4)) for trick in tricks]
        with open(pbn, "w") as out:
            out.write('[Event "Club night"]\n[Board "1"]\n[Dealer "N"]\n[Vulnerable "None"]\n'
                      '[Deal "N:%s"]\n[Contract "Pass"]\n\n' % " ".join(l_hands))
            out.write('[Event "Club night"]\n[Board "2"]\n[Dealer "E"]\n[Vulnerable "NS"]\n'
                      '[Deal "N:%s"]\n[Declarer "%s"]\n[Contract "4%sX"]\n[Play "%s"]\n%s\n*\n'
                      % (" ".join(p_hands), p_declarer, p_trumps, leader,
                         "\n".join(rows[:1] + ['[Note "1:the lead"]'] + rows[1:])))

        def board_buttons(count):
            """Waits until the list holds `count` boards."""
            wait_for("document.querySelectorAll('#boards button').length === arguments[0]", count)

        find("#file-input").send_keys(pbn)
        board_buttons(2)
        now = press("#boards button[data-board-index='1']", settled_state)
        board = script("{info: document.getElementById('board-info').innerText,"
                       " contract: ['level', 'trumps', 'declarer'].map((id) => document.getElementById(id).value),"
                       " redo: document.getElementById('redo').disabled,"
                       " line: [...document.querySelectorAll('#history .played')].map((e) => e.dataset.card)}")
        check("Board 2" in board["info"] and "Dealer East" in board["info"] and "NS" in board["info"],
              "the board's details: %r" % board["info"])
        check(board["contract"] == ["4", p_trumps, p_declarer], "the board's contract is set: %s" % board["contract"])
        check(now["played"] == 0 and not board["redo"], "the board's play waits to be stepped")
        check(board["line"] == p_cards[:len(tricks) * 4], "the board's play in playing order")
        for step in range(8):
            slot = press("#redo", "[...document.querySelectorAll(arguments[0])].map((e) => e.dataset.card)",
                         "#trick .slot[data-seat=%s] .card" % holder[p_cards[step]])
            check(slot == [p_cards[step]], "review step %d: %s" % (step + 1, slot))
        settled()

        # The review of the board's play by the server: the page marks the cards that cost
        # tricks as the review API gives them, lists them by side and goes to one on a click.
        request = {"deal": p_deal, "trumps": p_trumps, "declarer": p_declarer, "played": p_cards[:len(tricks) * 4]}
        answer = urllib.request.urlopen(urllib.request.Request(
            url + "api/review", data=json.dumps(request).encode(), headers={"Content-Type": "application/json"}),
            timeout=60)
        reviewed = json.load(answer)["cards"]
        expected = [(i, c) for i, c in enumerate(reviewed) if c["cost"]]
        marked, jumps, listed = wait_for(
            "document.getElementById('review').checkVisibility() &&"
            "  [[...document.querySelectorAll('#history .played.costly')].map((e) => [e.dataset.card, e.dataset.cost]),"
            "   [...document.querySelectorAll('#costly button[data-review-index]')]"
            "     .map((e) => [Number(e.dataset.reviewIndex), e.innerText]),"
            "   document.getElementById('costly').innerText]")
        check(expected and [tuple(m) for m in marked] == [(c["card"], str(c["cost"])) for _, c in expected],
              "the costly cards marked %s, the API's %s" % (marked, expected))
        check(len(jumps) == len(expected), "each costly card listed: %d" % len(jumps))
        if expected and jumps:
            index, jump_text = jumps[0]
            entry = dict(expected)[index]
            side = "Declarer" if entry["seat"] in (p_declarer, SEATS[(SEATS.index(p_declarer) + 2) % 4]) else "Defence"
            check(listed.index(side) < listed.index(jump_text), "the costly card listed under its side")
            now = press("#costly button[data-review-index]", settled_state)
            check(now["played"] == index and now["seat"] == entry["seat"], "a costly card's click goes there")
            now = press("#redo", settled_state)
            cost = "cost %d trick" % entry["cost"]
            check(cost in now["status"], "the status gives the card's cost: %r" % now["status"])
        script("window.scrollTo(0, 0)")
        screenshot("review.png")

        # With a file loaded and the table shown, at 1366x768 the hands, the trick, the status,
        # the play's controls, the table and par and the file's board steps stay in view, and the
        # page does not scroll, through a whole deal.
        resize(1366, 768)
        # The table and par keep their room while the table is solved: the file's boards under
        # them stay where they are when it comes.
        place = ("(({left, top, right, bottom}) => [left, top, right, bottom])("
                 "  document.getElementById('boards-panel').getBoundingClientRect())")
        solving = script("[document.getElementById('table-button').click(), document.getElementById('dd-table').hidden, %s]" % place)
        came = wait_for("document.getElementById('par').innerText.includes('Par:') && " + place)
        check(solving[1] and came == solving[2], "the file's boards stay put as the table comes: %s, then %s" % (solving[1:], came))
        press("#deal-start")
        # The side's columns scrolled to the top, as a player leaves them.
        script("document.querySelectorAll('.side, .side-play, .side-more').forEach((e) => { e.scrollTop = 0; })")
        walk = play_to_the_end(".hand, #trick, #status, .controls button, #dd-table, #par, .board-steps button")
        faults = [(card + 1, outside, scrolls) for card, (outside, scrolls, _) in enumerate(walk) if outside or scrolls]
        check(len(walk) == 52 and not faults, "a deal played at 1366x768 with a file loaded, %d cards: "
              "(card, outside the view, the page scrolls) %s" % (len(walk), faults[:3]))
        settled()
        color_scheme("dark")
        screenshot("desktop-1366x768-dark.png")
        color_scheme("light")
        resize(1400, 1000)
        # The board again, with its own play and its review.
        press("#boards button[data-board-index='1']", review_shown, "")
        settled()

        # The print layout: the diagram, the contract, the table and par and the review, on one
        # page without the controls.
        press("#table-button", table_and_par, "Par:")
        browser.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print"})
        printed = script("Object.fromEntries(['felt', 'contract', 'dd-table', 'par', 'review', 'history', 'undo',"
                         "  'deal-form', 'table-button', 'review-button', 'play-input', 'export-download']"
                         "  .map((id) => [id, document.getElementById(id).checkVisibility()]))")
        check({id for id, shown in printed.items() if shown} == {"felt", "contract", "dd-table", "par", "review", "history"},
              "what is printed: %s" % printed)
        screenshot("print.png")
        browser.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": ""})
        pdf = base64.b64decode(browser.execute_cdp_cmd("Page.printToPDF", {})["data"])
        with open(os.path.join(OUTDIR, "print.pdf"), "wb") as out:
            out.write(pdf)
        pages = len(re.findall(rb"/Type\s*/Page\b(?!s)", pdf))
        check(pages == 1, "the print takes one page, not %d" % pages)
        accessible("a file loaded, its play reviewed, the table and par shown")

        # A LIN deal of three hands with its auction: the fourth hand, the contract and declarer.
        def lin_hand(hand):
            return "".join(s + ranks for s, ranks in zip("SHDC", hand.split(".")))

        lin = os.path.join(profile, "table.lin")
        n, e, s, w = l_hands
        with open(lin, "w") as out:
            out.write("md|1%s,%s,%s,|sv|b|ah|Board 7|mb|p|mb|1H|mb|p|mb|2H|mb|p|mb|4H|mb|d|mb|p|mb|p|mb|p|pg||\n"
                      % (lin_hand(s), lin_hand(w), lin_hand(n)))
            # A second board: one trick played, then a claim of what double dummy gives.
            dealer = {"S": 1, "W": 2, "N": 3, "E": 4}[p_declarer]
            south, west, north = (p_hands[SEATS.index(seat)] for seat in "SWN")
            claim = reviewed[3]["declarer_tricks"]
            out.write("md|%d%s,%s,%s,|ah|Board 8|mb|1%s|mb|p|mb|p|mb|p|%smc|%d|pg||\n"
                      % (dealer, lin_hand(south), lin_hand(west), lin_hand(north), p_trumps,
                         "".join("pc|%s|" % c for c in p_cards[:4]), claim))
            # A third board whose ah| comes before its md|: its number is its own.
            out.write("ah|Board 9|md|1%s,%s,%s,|sv|o|pg||\n" % (lin_hand(s), lin_hand(w), lin_hand(n)))
        find("#file-input").send_keys(lin)
        wait_for("document.getElementById('board-info').innerText.includes('Board 7')")
        settled()
        check(hand_cards("E") == {c + r for c, ranks in zip("SHDC", e.split(".")) for r in ranks}, "LIN's East is the cards left")
        check(values_of("declarer", "trumps", "level") == ["W", "H", "4"], "LIN's auction gives 4H by West")
        check("Both" in texts(info="board-info")["info"], "LIN's vulnerability")
        screenshot("loaded-lin.png")
        labels = script("[...document.querySelectorAll('#boards button')].map((e) => e.innerText)")
        check(len(labels) == 3 and "Board 8" in labels[1] and "Board 9" in labels[2],
              "each LIN board its own number: %r" % labels)
        review_start = review_saying("The claim of", "#boards button[data-board-index='1']")
        check("The claim of %d tricks against %d double dummy" % (claim, claim) in review_start,
              "the LIN claim reviewed: %r" % review_start)

        # Files as an online site exports them, read by the server with tenace-batch's reader:
        # each board with its play, doubled contract, auction and players, and its review the
        # one tenace-batch gives.
        for name, contract in (("bbo-export.pbn", "3♥X"), ("bbo-hand.lin", "3♥X")):
            path = os.path.abspath(os.path.join(DATA_DIR, name))
            records = [json.loads(line) for line in batch_reviews[name].result().splitlines()]
            find("#file-input").send_keys(path)
            board_buttons(len(records))
            for index, record in enumerate(records):
                review = record["review"]
                expected = [[c["card"], str(c["cost"])] for c in review["cards"] if c["cost"]]
                marks = ("[...document.querySelectorAll('#history .played.costly')].map((e) => [e.dataset.card, e.dataset.cost])")
                try:
                    press("#boards button[data-board-index='%d']" % index,
                          "JSON.stringify(%s) === JSON.stringify(arguments[0])" % marks, expected)
                except TimeoutException:
                    pass
                shown_now = script("{play: [...document.querySelectorAll('#history .played')].map((e) => e.dataset.card),"
                                   " marks: %s, start: document.getElementById('review-start').innerText}" % marks)
                check(shown_now["play"] == [c["card"] for c in review["cards"]],
                      "%s board %d: the play %s" % (name, record["board"], shown_now["play"]))
                check(shown_now["marks"] == expected,
                      "%s board %d: costly cards %s, tenace-batch %s" % (name, record["board"], shown_now["marks"], expected))
                if index == 0:
                    check("played, makes, +730; double dummy from the start, makes +2, +1130" in shown_now["start"],
                          "%s: the review's scores %r" % (name, shown_now["start"]))
                if review.get("claim"):
                    check("claim of %d tricks against %d" % (review["claim"]["tricks"], review["claim"]["declarer_tricks"])
                          in shown_now["start"], "%s: the claim %r" % (name, shown_now["start"]))
            press("#boards button[data-board-index='0']", settled_state)
            board = script("{contract: document.querySelector('#contract b').innerText,"
                           " calls: [...document.querySelectorAll('#auction td')].map((e) => e.textContent),"
                           " names: Object.fromEntries([...document.querySelectorAll('.hand')]"
                           "   .map((h) => [h.dataset.seat, h.querySelector('h2').innerText]))}")
            check(board["contract"] == contract, "%s: the contract %r" % (name, board["contract"]))
            calls = board["calls"]
            check(calls[:4] == ["", "1♥", "Pass", "2♥"] and "X!" in calls and len([c for c in calls if c]) == 11,
                  "%s: the auction %s" % (name, calls))
            check("westie" in board["names"]["W"] and "norma" in board["names"]["N"], "%s: the players' names" % name)
        screenshot("loaded-file-auction.png")
        accessible("an exported file loaded with its auction and players")

        # Export: the board on the table (bbo-hand.lin's, doubled, eight cards and a claim) copied
        # as PBN and saved as LIN; tenace-batch reads both back to the deal and the review it
        # gives the file itself.
        browser.execute_script(
            "navigator.clipboard.writeText = (text) => { window.copied = text; return Promise.resolve(); };"
            "const realObjectUrl = URL.createObjectURL; URL.createObjectURL = (blob) => { window.saved = blob;"
            "  return realObjectUrl(blob); };"
            "HTMLAnchorElement.prototype.click = function () { window.savedName = this.download; };")
        original = records[0]

        def batch_record(text, name):
            path = os.path.join(profile, name)
            with open(path, "w") as out:
                out.write(text)
            lines = batch_review(path).splitlines()
            return json.loads(lines[0]) if lines else {}

        choose(export_format="pbn")
        copied = batch_record(press("#export-copy", "window.copied"), "exported.pbn")
        check(copied.get("deal") == original["deal"] and copied.get("review") == original["review"],
              "the PBN copied reads back to the file's review: %s" % copied.get("review"))
        choose(export_format="lin")
        saved_name = press("#export-download", "window.savedName")
        saved_text = browser.execute_async_script("window.saved.text().then(arguments[0])")
        saved = batch_record(saved_text, "exported.lin")
        check(saved_name == "board-5.lin" and saved.get("deal") == original["deal"] and
              saved.get("review") == original["review"], "the LIN saved reads back: %s" % saved.get("review"))

        # The board on the table: each hand's points, the dealer marked and the vulnerable seats
        # coloured; a file's boards stepped with PageDown and P.
        find("#file-input").send_keys(os.path.abspath(os.path.join(DATA_DIR, "bbo-export.pbn")))
        wait_for("!document.getElementById('file-name').innerText.includes('Friday') &&"
                 "  document.querySelectorAll('#boards button').length === 2")

        def board_marks(number):
            """Once board `number` is on the table: each hand's points and whether it is marked
            dealer and vulnerable, and whether Previous and Next are disabled."""
            return wait_for(
                "document.getElementById('board-info').innerText.includes('Board ' + arguments[0]) &&"
                "  [Object.fromEntries([...document.querySelectorAll('.hand')].map((h) => [h.dataset.seat,"
                "     [h.querySelector('.hcp').textContent, h.querySelector('.tag.dealer').checkVisibility(),"
                "      h.classList.contains('vulnerable')]])),"
                "   ['previous-board', 'next-board'].map((id) => document.getElementById(id).disabled)]", number)

        points = {"A": 4, "K": 3, "Q": 2, "J": 1}

        def expected_marks(deal, dealer, vulnerable):
            return {seat: ["%d HCP" % sum(points.get(c, 0) for c in hand), seat == dealer, seat in vulnerable]
                    for seat, hand in zip(SEATS, deal[2:].split())}

        first_deal = "N:AT986.8.A8432.Q7 J75.763.95.AJ983 K3.AKJT5.KQT.KT6 Q42.Q942.J76.542"
        second_deal = "N:A765.2.AKJT6.QT8 K842.Q83.Q9432.9 J93.KJ75.75.AJ54 QT.AT964.8.K7632"
        marks, stepping = board_marks(5)
        check(marks == expected_marks(first_deal, "N", "NS"), "board 5's marks: %s" % marks)
        check(stepping == [True, False], "on the first board only Next steps")
        body = find("body")
        body.send_keys(Keys.PAGE_DOWN)
        marks, _ = board_marks(6)
        check(marks == expected_marks(second_deal, "E", "EW"), "board 6's marks: %s" % marks)
        screenshot("board-marks.png")
        body.send_keys("p")
        board_marks(5)

        # Single-dummy practice against the solver: with the declarer's view chosen, the
        # solver takes the defenders and leads a best card; the defenders' hands and every value
        # stay hidden until Reveal; a claim ends the play with the declarer's side's double-dummy
        # tricks and shows everything. The same seed leads the same card again.
        def played(count):
            """Waits until `count` cards are played; what the page then shows."""
            return wait_for("document.querySelectorAll('#history .played:not(.unplayed)').length === arguments[0] && "
                            + page_state_script, count)

        practice_view = (
            "{values: document.querySelectorAll('.hand .value:not([hidden])').length,"
            " table: document.getElementById('dd-table').checkVisibility(),"
            " concealed: [...document.querySelectorAll('.hand.concealed')].map((h) => h.dataset.seat),"
            " seen: Object.fromEntries([...document.querySelectorAll('.hand')].map((h) => [h.dataset.seat,"
            "   [...h.querySelectorAll('.card:not([hidden])')].filter((c) =>"
            "      c.checkVisibility({checkOpacity: true, checkVisibilityCSS: true})).map((c) => c.dataset.card)])),"
            " held: Object.fromEntries([...document.querySelectorAll('.hand')].map((h) => [h.dataset.seat,"
            "   [...h.querySelectorAll('.card:not([hidden])')].map((c) => c.dataset.card)])),"
            " solver: document.getElementById('solver-seats').value}")
        leader = SEATS[(SEATS.index(declarer) + 1) % 4]
        open_link(link(deal, trumps, declarer))
        choose(seed="7", pace="0", hands_view="declarer")
        now = played(1)
        check(values_of("solver-seats") == ["defenders"], "the declarer's view hands the defenders to the solver")
        solver_lead = now["trick"][0]
        check(lead_values.get(solver_lead) == best, "the solver leads a best card: %s" % solver_lead)
        defenders = [leader, SEATS[(SEATS.index(leader) + 2) % 4]]
        now = wait_for("document.querySelector('.hand.to-play').dataset.seat === arguments[0] &&"
                       "  document.getElementById('status').innerText.endsWith('to play.') && " + page_state_script, next_seat)
        view = script(practice_view)
        hidden_cards = [c for seat in defenders for c in view["seen"][seat]]
        check(not hidden_cards and leader in view["concealed"], "the defenders' hands are hidden: %s" % hidden_cards)
        check(not view["values"] and not view["table"] and now["overall"] is None, "no value shows while practising")
        screenshot("practice.png")
        accessible("practising, the defenders' hands hidden")
        dummy_card = cards_shown("button.card.playable")[0]
        third_hand = side_work.submit(console_last_values, hands, trumps, declarer, [solver_lead, dummy_card])
        find("button.card.playable[data-card=%s]" % dummy_card).click()
        now = played(3)
        _, third_values = third_hand.result()
        third = now["trick"][2] if len(now["trick"]) == 3 else None
        check(third_values.get(third) == max(third_values.values()), "the solver's third hand plays a best card: %s" % third)
        now = press("#reveal", settled_state)
        view = script(practice_view)
        check(view["seen"][leader] and view["seen"][leader] == view["held"][leader] and view["values"],
              "Reveal shows the hands and values: %s" % view["seen"][leader])
        won = int(script("document.getElementById(arguments[0]).innerText", "won-" + ("NS" if declarer in "NS" else "EW")))
        claimed = won + now["overall"]  # the declarer plays fourth
        now = press("#claim", "document.getElementById('status').innerText.includes('ended in a claim') && " + page_state_script)
        check("declarer's side %d tricks" % claimed in now["status"] and not now["values"],
              "the claim ends the play: %r" % now["status"])
        review_start = review_saying("The claim of")
        check("The claim of %d tricks against %d double dummy" % (claimed, claimed) in review_start,
              "the claim is reviewed: %r" % review_start)
        open_link(link(deal, trumps, declarer))
        choose(seed="7", pace="0", solver_seats="defenders")
        now = played(1)
        check(now["trick"] == [solver_lead], "the same seed, the same lead: %s" % now["trick"])
        # The opening leader's view: the solver takes the declarer's side and the leader's hidden
        # partner, so that the trick goes round after the player's lead.
        press("#undo")
        choose(solver_seats="", hands_view="defender")
        settled()
        view = script(practice_view)
        check(view["solver"] == "declarer" and SEATS[(SEATS.index(leader) + 2) % 4] in view["concealed"],
              "the leader's view hides the partner and hands the declarer's side to the solver")
        find("button.card.playable").click()
        wait_for("document.querySelectorAll('#history .played:not(.unplayed)').length >= 3")
        choose(solver_seats="", hands_view="all")

        # A server without the review: the page offers none.
        browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source":
            "const realFetch = window.fetch; window.fetch = (path, options) => path === '/api/review' ?"
            "  Promise.resolve(new Response('{\"error\": \"not found\"}', {status: 404})) : realFetch(path, options);"})
        browser.refresh()
        settled()
        find("#file-input").send_keys(pbn)
        board_buttons(2)
        press("#boards button[data-board-index='1']", settled_state)
        check(shown("review-button", "review") == {"review-button": False, "review": False},
              "no review without the server's review")
    finally:
        browser.quit()
finally:
    server.terminate()
    server.wait(timeout=10)
    shutil.rmtree(profile, ignore_errors=True)

print("%d checks failed" % len(failures) if failures else "every check passed")
sys.exit(1 if failures else 0)
