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
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request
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
from selenium.webdriver.support.ui import Select, WebDriverWait  # noqa: E402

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
profile = tempfile.mkdtemp(prefix="tenace-chromium-")
server = subprocess.Popen([TENACE_WEB, "--port", "0"], stdout=subprocess.PIPE, text=True)
try:
    url = re.search(r"http://\S+", server.stdout.readline()).group(0)
    browser = webdriver.Chrome(service=Service(DRIVER), options=chromium_options(profile))
    wait = WebDriverWait(browser, 60, poll_frequency=0.05)
    try:
        def find(css):
            return browser.find_element(By.CSS_SELECTOR, css)

        def script(text, *args):
            return browser.execute_script("return " + text, *args)

        def settled():
            wait.until(lambda b: script("document.getElementById('status').dataset.state") == "settled")

        def raw_values():
            """Each playable card's value as the server gives it: its side's tricks from now on."""
            return script("Object.fromEntries([...document.querySelectorAll('button.card.playable')]"
                          "  .map((b) => [b.dataset.card, Number(b.dataset.tricks)]))")

        def badges():
            return script("Object.fromEntries([...document.querySelectorAll('button.card.playable')]"
                          "  .map((b) => [b.dataset.card, b.nextElementSibling.textContent]))")

        def seat_to_play():
            return script("document.querySelector('.hand.to-play').dataset.seat")

        def overall():
            return int(script("document.getElementById('status').dataset.overall"))

        def cards_played():
            return script("document.querySelectorAll('#history .played:not(.unplayed)').length")

        def hand_cards(seat):
            return set(script("[...document.querySelectorAll('.hand[data-seat=%s] .card:not([hidden])')]"
                              "  .map((b) => b.dataset.card)" % seat))

        def cards_shown(css):
            """The cards of the elements that `css` picks, in the page's order."""
            return script("[...document.querySelectorAll(arguments[0])].map((e) => e.dataset.card)", css)

        def enter_deal(text, trumps=None, declarer=None):
            box = find("#deal-text")
            box.clear()
            box.send_keys(text)
            if trumps:
                Select(find("#trumps")).select_by_value(trumps)
            if declarer:
                Select(find("#declarer")).select_by_value(declarer)
            find("#set-deal").click()

        def open_link(fragment):
            browser.get("about:blank")
            browser.get(url + fragment)
            settled()

        def error_text():
            box = find("#error")
            return box.text if box.is_displayed() else ""

        def notice_text():
            box = find("#notice")
            return box.text if box.is_displayed() else ""

        def resize(width, height):
            """Sets the window's size and waits until the page is laid out in it."""
            browser.set_window_size(width, height)
            wait.until(lambda b: script("innerWidth") == width)
            browser.execute_async_script("requestAnimationFrame(() => requestAnimationFrame(arguments[0]))")

        def controls_boxes():
            """Where the play's controls and the table are on the page."""
            return script("Object.fromEntries(['deal-start', 'trick-start', 'undo', 'redo', 'play-input', 'felt', 'trick']"
                          "  .map((id) => { const r = document.getElementById(id).getBoundingClientRect();"
                          "                 return [id, [r.left + scrollX, r.top + scrollY, r.width, r.height]]; }))")

        def box_of(element):
            return browser.execute_script("const r = arguments[0].getBoundingClientRect();"
                                          "return [r.left, r.top, r.right, r.bottom];", element)

        def viewport():
            return browser.execute_script("return [innerWidth, innerHeight]")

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
                    "axe.run(document, {rules: {'label-content-name-mismatch': {enabled: true}}})"
                    "  .then((r) => done(r.violations.map((v) => [v.id, v.nodes.length,"
                    "                                             v.nodes.slice(0, 3).map((n) => n.target.join(' '))])),"
                    "        (error) => done([['axe failed', 0, [String(error)]]]));")
                check(not found, "%s, %s: axe-core finds %s" % (moment, scheme, found))
            color_scheme("light")

        browser.get(url)
        settled()
        find("#copy-link").click()
        accessible("a fresh page, its link shown")

        # A deal of leads.txt pasted with its trumps and declarer: the opening lead's values, the
        # badges counting the declarer's tricks, the best cards and the cards' accessible names.
        declarer, trumps, hands, lead_values, best = lead_line(1)
        deal = "N:" + " ".join(hands)
        enter_deal(deal, trumps, declarer)
        settled()
        leader = SEATS[(SEATS.index(declarer) + 1) % 4]
        check(seat_to_play() == leader, "the opening leader %s is to play" % leader)
        check(raw_values() == lead_values, "lead values %s, expected %s" % (raw_values(), lead_values))
        check(overall() == best, "overall %d, expected %d" % (overall(), best))
        declarer_badges = {card: str(13 - value) for card, value in lead_values.items()}
        shown = {card: text for card, text in badges().items() if text}
        check(shown and all(declarer_badges[card] == text for card, text in shown.items()),
              "badges count the declarer's tricks: %s" % shown)
        best_cards = set(cards_shown("button.card.best"))
        check(best_cards == {c for c, v in lead_values.items() if v == best}, "best cards marked: %s" % best_cards)
        ranks = {"A": "ace", "K": "king", "Q": "queen", "J": "jack", "T": "ten", "9": "nine", "8": "eight",
                 "7": "seven", "6": "six", "5": "five", "4": "four", "3": "three", "2": "two"}
        suits = {"S": "spades", "H": "hearts", "D": "diamonds", "C": "clubs"}
        lead = min(lead_values, key=lambda c: (lead_values[c], c))
        name = find("button.card[data-card=%s]" % lead).get_attribute("aria-label")
        shown_rank = {"T": "10"}.get(lead[1], lead[1])
        symbol = {"S": "♠", "H": "♥", "D": "♦", "C": "♣"}[lead[0]]
        check(name.startswith("%s %s, %s of %s, %d tricks" % (shown_rank, symbol, ranks[lead[1]], suits[lead[0]],
                                                            13 - lead_values[lead])),
              "a card's accessible name: %r" % name)
        check(find("#status").get_attribute("aria-live") is None and
              find("#announce").get_attribute("aria-live") == "polite", "only the announcer is live")
        # Runs of equal cards carry one badge: one shown badge per run of the hand to play.
        runs = browser.find_elements(By.CSS_SELECTOR, ".hand.to-play .card.run-start")
        shown_badges = browser.find_elements(By.CSS_SELECTOR, ".hand.to-play .value:not(.in-run):not([hidden])")
        check(len(runs) == len(shown_badges), "one badge per run: %d runs, %d badges" % (len(runs), len(shown_badges)))

        # Click the lead with the lowest value; the next seat's values are the console's, and
        # the announcer speaks once, with the settled result.
        browser.execute_script("window.announced = []; new MutationObserver(() => announced.push("
                               "document.getElementById('announce').textContent)).observe("
                               "document.getElementById('announce'), {childList: true, characterData: true, subtree: true});")
        find("button.card.playable[data-card=%s]" % lead).click()
        settled()
        next_seat = SEATS[(SEATS.index(leader) + 1) % 4]
        console_overall, console_values = console_last_values(hands, trumps, declarer, [lead])
        check(seat_to_play() == next_seat, "%s plays second" % next_seat)
        check(raw_values() == console_values, "second seat %s, console %s" % (raw_values(), console_values))
        check(overall() == console_overall == 13 - lead_values[lead],
              "second seat's overall %d, console %d" % (overall(), console_overall))
        announced = browser.execute_script("return announced")
        check(len(announced) == 1 and announced[0] == find("#status").text,
              "the announcer spoke once, the settled status: %s" % announced)
        trick = browser.find_elements(By.CSS_SELECTOR, "#trick .slot[data-seat=%s] .card" % leader)
        check(len(trick) == 1 and trick[0].get_attribute("data-card") == lead, "the lead lies on the table")

        # The arrow keys scroll unless focus is on the table; there ← takes the card back.
        find("body").send_keys(Keys.ARROW_UP)
        time.sleep(0.3)
        check(cards_played() == 1 and find("#status").get_attribute("data-state") == "settled",
              "↑ outside the table takes nothing back")
        find("#felt").send_keys(Keys.ARROW_LEFT)
        settled()
        check(raw_values() == lead_values, "after ← on the table: %s" % raw_values())
        check(not browser.find_elements(By.CSS_SELECTOR, "#trick .card"), "after undo the table is empty")

        # Typed play, a typed non-card refused, Backspace to undo; a card played from the keyboard.
        play = find("#play-input")
        play.send_keys(lead.lower() + Keys.ENTER)
        settled()
        check(raw_values() == console_values, "typed lead: %s" % raw_values())
        play.send_keys("zz" + Keys.ENTER)
        check("Invalid play" in error_text(), "a typed non-card is refused")
        find("body").send_keys(Keys.BACKSPACE)
        settled()
        check(raw_values() == lead_values, "after Backspace: %s" % raw_values())
        # Tens as 10, in the Play field and typed on the table.
        ten = min(c for c in lead_values if c[1] == "T")
        play.clear()
        play.send_keys(ten[0].lower() + "10" + Keys.ENTER)
        settled()
        check(cards_played() == 1 and find("#trick .card").get_attribute("data-card") == ten, "%s10 played" % ten[0])
        find("#undo").click()
        find("#felt").send_keys(ten[0] + "10")
        settled()
        check(cards_played() == 1 and find("#trick .card").get_attribute("data-card") == ten, "%s10 typed" % ten[0])
        find("#undo").click()
        settled()
        find("#felt").send_keys(Keys.TAB)
        focused = browser.switch_to.active_element
        check(focused.get_attribute("data-card") in lead_values, "Tab from the table reaches a playable card")
        focused.send_keys(Keys.ENTER)
        settled()
        check(cards_played() == 1 and seat_to_play() == next_seat, "Enter on a card plays it")
        check(browser.switch_to.active_element.get_attribute("data-card") in raw_values(),
              "focus moves on to a card of the next seat")
        find("#undo").click()
        settled()
        # A card redrawn by a solver's step between press and release still plays.
        ActionChains(browser).move_to_element(find("button.card.playable[data-card=%s]" % lead)).click_and_hold().perform()
        script("import('/render.js').then((page) => page.render())")
        ActionChains(browser).release().perform()
        settled()
        check(cards_played() == 1 and raw_values() == console_values, "a card redrawn while pressed plays")
        find("#undo").click()
        settled()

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
            wait.until(lambda b: b.find_elements(By.CSS_SELECTOR, "button.card.playable + .value.range:not([hidden])"))
            card = browser.find_elements(By.CSS_SELECTOR, "button.card.playable")[-1]
            steps = browser.execute_script("return window.steps")
            wait.until(lambda b: b.execute_script("return window.steps") >= steps + 5)
            trick_cards.append(card.get_attribute("data-card"))
            card.click()
            wait.until(lambda b: cards_played() == len(trick_cards))
        on_table = cards_shown("#trick .card")
        check(sorted(on_table) == sorted(trick_cards), "clicks while values stream in: %s on the table" % on_table)
        browser.execute_script("window.fetch = window.realFetch;")
        find("#deal-start").click()
        settled()
        check(raw_values() == lead_values, "back at the lead after the streamed clicks: %s" % raw_values())

        # The table and par panel, as the console's par analysis of board 1.
        find("#table-button").click()
        wait.until(lambda b: "Par:" in b.find_element(By.ID, "par").text)
        console = console_par(hands, 1)
        rows = {line[0]: line[2:] for line in console[:4]}
        for seat in "NSEW":
            cells = [find("td[data-cell=%s%s]" % (seat, s)).text for s in "CDHSN"]
            levels = "".join("-" if int(t) < 7 else str(int(t) - 6) for t in cells)
            check(levels == rows[seat], "table row %s: %s, console %s" % (seat, levels, rows[seat]))
        par_text = find("#par").text
        check(par_text.endswith(console[4]), "par line %r, console %r" % (par_text, console[4]))
        # A click on a cell plays its contract: North in spades, at the level its tricks make.
        north_spades = int(find("td[data-cell=NS]").text)
        find("td[data-cell=NS] button").click()
        settled()
        console_overall, _ = console_last_values(hands, "S", "N", [])
        check(find("#level").get_attribute("value") == str(max(1, north_spades - 6)) and
              find("#trumps").get_attribute("value") == "S" and find("#declarer").get_attribute("value") == "N"
              and overall() == console_overall and 13 - overall() == north_spades,
              "a cell sets its contract: %s" % find("#contract").text)
        Select(find("#level")).select_by_value("")
        Select(find("#trumps")).select_by_value(trumps)
        Select(find("#declarer")).select_by_value(declarer)
        settled()
        check(raw_values() == lead_values, "the contract back: %s" % raw_values())

        # The Simulate panel: a long run of leads that Stop ends, then a short one whose rows
        # are the leads of the leader's hand with their figures.
        def set_field(css, text):
            find(css).clear()
            find(css).send_keys(text)

        def sim_status():
            return find("#sim-status").text

        Select(find("#level")).select_by_value("3")
        Select(find("#sim-question")).select_by_value("leads")
        set_field("#sim-count", "2000")
        find("#sim-start").click()
        wait.until(lambda b: int(find("#sim-progress").get_attribute("value")) > 0)
        find("#sim-stop").click()
        wait.until(lambda b: sim_status() == "Stopped." and find("#sim-start").is_enabled())
        check(not find("#sim-result").is_displayed(), "a stopped run shows no result")
        set_field("#sim-count", "4")
        find("#sim-start").click()
        wait.until(lambda b: find("#sim-result").is_displayed())
        check(sim_status().startswith("4 deals"), "the short run's status: %r" % sim_status())
        rows = [[c.text for c in row.find_elements(By.CSS_SELECTOR, "td")]
                for row in browser.find_elements(By.CSS_SELECTOR, "#sim-result tbody tr")]
        check(rows and all(len(r) == 4 and r[2].endswith("%") for r in rows), "lead rows: %s" % rows)
        suit_of = {"\u2660": "S", "\u2665": "H", "\u2666": "D", "\u2663": "C"}
        leads = [suit_of[card[0]] + card[1:] for r in rows for card in r[0].split(" ")]
        check(sorted(leads) == sorted(hand_cards(leader)), "the leads are the leader's %s: %s"
              % (hand_cards(leader), leads))

        # Two contracts compared, both vulnerable, the first by the table's declarer as it is
        # left out: the page shows what the API answers for the same deals.
        Select(find("#sim-question")).select_by_value("contracts")
        Select(find("#sim-vulnerable")).select_by_value("Both")
        set_field("#sim-count", "3")
        set_field("#sim-first", "3NT")
        set_field("#sim-second", "5C:" + declarer)
        find("#sim-start").click()
        wait.until(lambda b: find("#sim-comparison").is_displayed())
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
        shown = [[c.text for c in row.find_elements(By.CSS_SELECTOR, "td")]
                 for row in browser.find_elements(By.CSS_SELECTOR, "#sim-comparison tbody tr")]

        def shown_figure(text):
            return float(text.split("\u00b1")[0].strip().replace("\u2212", "-").rstrip("%"))

        check(len(shown) == 2 and all(abs(shown_figure(row[1 + i]) - figures[i]) < 0.051
                                      for row, figures in zip(shown, expected) for i in range(3)),
              "the comparison %s, the API's %s" % (shown, expected))
        check(sim_status().endswith("vulnerable: Both."), "the run's vulnerability: %r" % sim_status())
        find(".sim-panel").screenshot(os.path.join(OUTDIR, "simulate.png"))
        Select(find("#level")).select_by_value("")

        # A bad deal is refused, saying why, and the deal on the table stays; new trumps then
        # apply to the deal on the table, not to the refused one in the field.
        enter_deal(deal[:-1])
        check("West holds 12 cards, not 13" in error_text(), "the refusal says why: %r" % error_text())
        check(raw_values() == lead_values, "the deal shown stays after a refusal")
        other_trumps = "N" if trumps != "N" else "S"
        Select(find("#trumps")).select_by_value(other_trumps)
        settled()
        console_overall, _ = console_last_values(hands, other_trumps, declarer, [])
        check(overall() == console_overall, "new trumps on the deal on the table: %d, console %d" % (overall(), console_overall))
        check(find("#contract b").text.endswith({"N": "NT"}.get(other_trumps, "♠")), "the table shows the new trumps")
        Select(find("#trumps")).select_by_value(trumps)
        settled()

        # Refusals and the forms a deal may take: a duplicate card says who holds it and what is
        # missing; a PBN tag, a deal without N:, tens as 10 and "-" for a hand are taken.
        north, east, south, west = hands
        taken, lost = "S" + east[0], "S" + north[0]
        enter_deal("N:%s %s %s %s" % (east[0] + north[1:], east, south, west))
        check("%s is held by both North and East; no hand holds %s" % (taken, lost) in error_text(),
              "the duplicate's holders and the card missing: %r" % error_text())
        for form in ('[Deal "%s"]' % deal, " ".join(hands), "N:%s %s %s -" % (north, east, south),
                     deal.replace("T", "10")):
            enter_deal(form)
            settled()
            check(not error_text() and raw_values() == lead_values, "the deal %r is taken: %r" % (form, error_text()))
        check(hand_cards("W") == {s + r for s, ranks in zip("SHDC", west.split(".")) for r in ranks},
              "the hand not given is the cards left")
        # An ending, entered and linked: two cards a hand, North the top spades, East the next
        # two, South two hearts, West two diamonds, worked out by hand. Declarer South puts West
        # on lead, whose diamonds take both tricks at no trumps; the table gives the tricks of
        # each seat's side on lead, and a cell puts that seat on lead.
        ending = "N:AK... QJ... .32.. ..32."
        enter_deal(ending, "N", "S")
        settled()
        check(not error_text() and seat_to_play() == "W" and overall() == 2 and raw_values() == {"D2": 2, "D3": 2},
              "the ending entered, West on lead: %r %s" % (error_text(), raw_values()))
        find("#table-button").click()
        wait.until(lambda b: "An ending of 2 tricks" in b.find_element(By.ID, "par").text)
        led = {seat: "".join(find("td[data-cell=%s%s]" % (seat, s)).text for s in "CDHSN") for seat in "NESW"}
        check(led == {"N": "20222", "E": "02000", "S": "20222", "W": "22002"}, "each leader's tricks: %s" % led)
        find("td[data-cell=SH] button").click()
        settled()
        check(find("#declarer").get_attribute("value") == "E" and find("#trumps").get_attribute("value") == "H"
              and seat_to_play() == "S" and overall() == 2, "a cell of the ending puts South on lead in hearts")
        open_link(link(ending, "N", "E"))
        check(seat_to_play() == "S" and raw_values() == {"H2": 2, "H3": 2}, "the ending's link: %s" % raw_values())
        enter_deal("N:AK... Q... J... T...")
        check("North holds 2 cards, East 1: every hand holds as many cards" in error_text(),
              "an ending of unequal hands is refused: %r" % error_text())

        favicon = browser.execute_async_script(
            "const done = arguments[0]; Promise.all(['/favicon.ico', '/favicon.svg'].map((p) => fetch(p)"
            ".then((r) => r.status + ' ' + r.headers.get('content-type')))).then(done);")
        check(all(answer.startswith("200 image/svg") for answer in favicon), "the favicon is served: %s" % favicon)

        # A shared link restores a position in the middle of a trick with the trusted values,
        # tens written 10; its trick history goes back to the first trick on a click.
        p_declarer, p_trumps, p_hands, p_cards, p_seat, p_overall, p_values = position_line(0)
        check(len(p_cards) % 4 != 0, "the position is in the middle of a trick")
        p_deal = "N:" + " ".join(p_hands)
        open_link(link(p_deal, p_trumps, p_declarer, [c.replace("T", "10") for c in p_cards]))
        check(seat_to_play() == p_seat, "the link's seat to play %s" % seat_to_play())
        check(raw_values() == p_values and overall() == p_overall,
              "the link's values %s, trusted %s" % (raw_values(), p_values))
        check(len(browser.find_elements(By.CSS_SELECTOR, "#trick .card")) == len(p_cards) % 4, "the trick in progress shows")
        check("play=" + ",".join(p_cards) in browser.current_url, "the address keeps the play")
        browser.refresh()
        settled()
        check(raw_values() == p_values, "a reload keeps the position")
        rows = browser.find_elements(By.CSS_SELECTOR, "#history .trick-row")
        check(len(rows) == (len(p_cards) + 3) // 4, "one history row a trick: %d" % len(rows))
        first_trick = [e.get_attribute("data-card") for e in rows[0].find_elements(By.CLASS_NAME, "played")]
        check(first_trick == p_cards[:4], "the first trick's cards %s" % first_trick)
        rows[0].click()
        settled()
        check(cards_played() == 4 and len(browser.find_elements(By.CSS_SELECTOR, "#trick.completed .card")) == 4,
              "a click on trick 1 goes back to its end")
        find("#copy-link").click()
        check("play=" + ",".join(p_cards[:4]) in find("#link-box").get_attribute("value"), "copy link gives the position")

        # Back and Forward step through the play, one history entry a trick (each at the last
        # position shown in it), and keep the line to redo.
        open_link(link(p_deal, p_trumps, p_declarer, p_cards[:8]))
        find("#deal-start").click()
        settled()
        for _ in range(5):
            find("#redo").click()
        settled()
        steps = []
        for step in (browser.back, browser.back, browser.forward, browser.forward):
            step()
            settled()
            steps.append(cards_played())
        check(steps == [3, 8, 3, 5] and len(cards_shown("#history .played")) == 8,
              "Back, Back, Forward, Forward: %s cards played, %d in the line" % (steps, len(cards_shown("#history .played"))))

        # A link with a field the page cannot take says so, shows the rest and keeps the address;
        # a link whose deal is refused says why and keeps the address too.
        bad_field = link(p_deal, p_trumps, p_declarer, p_cards[:4]).replace("&board=1", "&board=1&level=9")
        open_link(bad_field)
        check("level=9" in notice_text() and cards_played() == 4 and browser.current_url.endswith(bad_field),
              "a bad field: %r, %s" % (notice_text(), browser.current_url))
        bad_deal = link(p_deal[:-3], p_trumps, p_declarer)
        open_link(bad_deal)
        check("deal is refused" in notice_text() and browser.current_url.endswith(bad_deal),
              "a bad deal: %r, %s" % (notice_text(), browser.current_url))
        open_link(link(p_deal, p_trumps, p_declarer, p_cards))

        # Six quick clicks at one place on Redo play six cards: nothing moves under the pointer
        # while the status changes. The values are those after the sixth.
        find("#deal-start").click()
        settled()
        still = controls_boxes()
        clicks = ActionChains(browser).move_to_element(find("#redo"))
        for _ in range(6):
            clicks.click()
        clicks.perform()
        settled()
        console_overall, console_values = console_last_values(p_hands, p_trumps, p_declarer, p_cards[:6])
        check(cards_played() == 6 and raw_values() == console_values, "six quick redos: %d played" % cards_played())

        # A failed request and a cut-off solve stop the spinner and say so; Try again recovers.
        browser.execute_script("window.realFetch = window.fetch;"
                               "window.fetch = () => Promise.reject(new TypeError('offline'));")
        find("#undo").click()
        wait.until(lambda b: b.find_element(By.ID, "status").get_attribute("data-state") == "idle")
        check("cannot be reached" in error_text() and "No values" in find("#status").text, "a failed request: %r" % error_text())
        check(controls_boxes() == still, "an error and Try again move nothing: %s, before %s" % (controls_boxes(), still))
        browser.execute_script("window.fetch = () => Promise.resolve(new Response(new ReadableStream("
                               "{start(c) { c.error(new Error('cut')); }}), {status: 200}));")
        find("#undo").click()
        wait.until(lambda b: b.find_element(By.ID, "status").get_attribute("data-state") == "idle")
        check("cut off" in error_text(), "a cut-off solve: %r" % error_text())
        # Tried again, a stream the server stopped at its time limit ends with an error event,
        # whose message is shown.
        browser.execute_script("window.fetch = () => Promise.resolve(new Response("
                               "'event: error\\ndata: {\"error\": \"stopped at the time limit\"}\\n\\n', {status: 200}));")
        find("#retry").click()
        wait.until(lambda b: b.find_element(By.ID, "status").get_attribute("data-state") == "idle")
        check("stopped at the time limit" in error_text(), "a stream ended by an error event: %r" % error_text())
        find("#copy-link").click()
        check(controls_boxes() == still, "a message and the link box move nothing: %s" % controls_boxes())
        browser.execute_script("window.fetch = window.realFetch;")
        find("#retry").click()
        settled()
        check(cards_played() == 4 and not error_text(), "Try again solves the position")
        # A busy server is asked again.
        browser.execute_script("window.busy = 2; window.fetch = (path, options) => window.busy-- > 0 ?"
                               "  Promise.resolve(new Response('{\"error\": \"busy\"}', {status: 503})) :"
                               "  window.realFetch(path, options);")
        find("#undo").click()
        settled()
        check(cards_played() == 3 and not error_text() and browser.execute_script("return window.busy") < 0,
              "a busy server is asked again")
        browser.execute_script("window.fetch = window.realFetch;")
        find("#redo").click()
        settled()

        # Trumps and declarer keep the deal and what of the play stands; the four hands entered.
        find("#hands-entry summary").click()
        for seat, hand in zip(SEATS, p_hands):
            box = find("#hand-" + seat)
            box.clear()
            box.send_keys(hand)
        find("#set-deal").click()
        settled()
        find("#hands-entry summary").click()
        for _ in range(5):  # the page shows each position at once, before its values
            browser.find_elements(By.CSS_SELECTOR, "button.card.playable")[0].click()
        settled()
        line = cards_shown("#history .played")
        find("#deal-text").clear()
        find("#deal-text").send_keys(deal)  # another deal typed, not played
        other_trumps = "N" if p_trumps != "N" else "S"
        Select(find("#trumps")).select_by_value(other_trumps)
        settled()
        kept = cards_played()
        check(hand_cards("N") <= {s + r for s, ranks in zip("SHDC", p_hands[0].split(".")) for r in ranks},
              "new trumps keep the deal on the table, not the one in the field")
        check(kept == 5 or "set aside" in notice_text(), "new trumps keep the play or say why: %d, %r" % (kept, notice_text()))
        Select(find("#trumps")).select_by_value(p_trumps)
        settled()
        new_declarer = SEATS[(SEATS.index(p_declarer) + 1) % 4]
        Select(find("#declarer")).select_by_value(new_declarer)
        settled()
        check("set aside" in notice_text() and cards_played() == 0, "a new declarer says the play is set aside: %r" % notice_text())
        Select(find("#declarer")).select_by_value(p_declarer)
        settled()
        check(cards_played() == 5 and "back" in notice_text(), "the old declarer brings the play back")
        check(cards_shown("#history .played") == line,
              "the line comes back whole")

        # The declarer's view: a contract level, results against it, the table turned.
        Select(find("#level")).select_by_value("3")
        Select(find("#values-view")).select_by_value("result")
        results = [t for t in badges().values() if t]
        check(results and all(re.fullmatch(r"=|\+\d+|−\d+", t) for t in results), "result badges %s" % results)
        check(re.search(r"3.* (makes|down)[^,]*, [+−]\d+", find("#status").text),
              "the status gives the result and its score: %r" % find("#status").text)
        # Scores as the laws of duplicate give them: level, strain, doubled, vulnerable, tricks.
        for args, score in (((4, "H", 0, False, 10), 420), ((4, "H", 0, True, 10), 620), ((3, "N", 0, False, 9), 400),
                            ((3, "N", 1, True, 9), 750), ((1, "C", 1, False, 8), 240), ((2, "S", 1, False, 8), 470),
                            ((4, "S", 0, True, 8), -200), ((3, "N", 1, False, 5), -800), ((6, "N", 0, True, 12), 1440),
                            ((7, "D", 2, True, 13), 2660), ((2, "H", 2, True, 5), -1600), ((1, "N", 2, False, 9), 960)):
            got = script("import('/scoring.js').then((page) => page.contractScore(...arguments))", *args)
            check(got == score, "the score of %s: %d, expected %d" % (args, got, score))
        Select(find("#values-view")).select_by_value("declarer")
        check(find(".hand[data-seat=%s]" % p_declarer).get_attribute("data-place") == "bottom", "the declarer sits at the bottom")
        Select(find("#bottom-seat")).select_by_value("E")
        check(find(".hand[data-seat=E]").get_attribute("data-place") == "bottom" and
              box_of(find(".hand[data-seat=W]"))[3] < box_of(find(".hand[data-seat=E]"))[1], "East turned to the bottom")
        Select(find("#bottom-seat")).select_by_value("declarer")

        # Layout: the whole table, the values and the status without scrolling; tap targets 40 px.
        def layout(size, name, whole_table):
            resize(*size)
            browser.execute_script("document.activeElement.blur(); window.scrollTo(0, 0);")
            width, height = viewport()
            shown = [find(".hand.to-play")] + browser.find_elements(By.CSS_SELECTOR, ".hand.to-play .value:not(.in-run)")
            if whole_table:
                shown += browser.find_elements(By.CSS_SELECTOR, ".hand") + [find("#status"), find("#trick")]
            outside = [e.get_attribute("data-seat") or e.get_attribute("id") or e.text for e in shown
                       if box_of(e)[2] > width + 0.5 or box_of(e)[3] > height + 0.5 or box_of(e)[0] < -0.5]
            check(not outside, "%s: outside the %dx%d view: %s" % (name, width, height, outside))
            small = browser.execute_script(
                "return [...document.querySelectorAll('button.card.playable, button:not(.card), select, summary, input')]"
                "  .filter((e) => e.checkVisibility({checkOpacity: true, checkVisibilityCSS: true}) &&"
                "                 Math.min(e.getBoundingClientRect().width, e.getBoundingClientRect().height) < 40)"
                "  .map((e) => e.dataset.card || e.id || e.textContent)")
            check(not small, "%s: tap targets under 40 px: %s" % (name, small))
            check(browser.execute_script("return document.documentElement.scrollWidth") <= width, "%s: no sideways scroll" % name)
            browser.save_screenshot(os.path.join(OUTDIR, name + ".png"))

        layout((1366, 768), "desktop-1366x768", True)
        layout((1400, 1000), "desktop-1400x1000", True)
        small_card = find("button.card.playable").size["width"]
        layout((1920, 1080), "desktop-1920x1080", True)
        check(find("button.card.playable").size["width"] > small_card * 1.1, "the table grows on a large screen")
        layout((390, 844), "phone-390", False)
        phone_trick = box_of(find("#trick"))
        find("#undo").click()
        find("#undo").click()
        settled()
        layout((390, 844), "phone-390-second-seat", False)
        check(box_of(find("#trick")) == phone_trick, "on the phone the trick stays put: %s, %s" % (box_of(find("#trick")), phone_trick))
        browser.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": [{"name": "prefers-color-scheme", "value": "dark"}]})
        background = browser.execute_script("return getComputedStyle(document.querySelector('.panel')).backgroundColor")
        check(background != "rgb(243, 241, 234)", "dark mode darkens the panels: %s" % background)
        browser.save_screenshot(os.path.join(OUTDIR, "phone-390-dark.png"))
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
        find("#file-input").send_keys(pbn)
        wait.until(lambda b: len(b.find_elements(By.CSS_SELECTOR, "#boards button")) == 2)
        find("#boards button[data-board-index='1']").click()
        settled()
        info = find("#board-info").text
        check("Board 2" in info and "Dealer East" in info and "NS" in info, "the board's details: %r" % info)
        check(find("#level").get_attribute("value") == "4" and find("#trumps").get_attribute("value") == p_trumps
              and find("#declarer").get_attribute("value") == p_declarer, "the board's contract is set")
        check(cards_played() == 0 and not find("#redo").get_attribute("disabled"), "the board's play waits to be stepped")
        check(cards_shown("#history .played")
              == p_cards[:len(tricks) * 4], "the board's play in playing order")
        for step in range(8):
            find("#redo").click()
            check(find("#trick .slot[data-seat=%s] .card" % holder[p_cards[step]]).get_attribute("data-card")
                  == p_cards[step], "review step %d" % (step + 1))
        settled()

        # The review of the board's play by the server: the page marks the cards that cost
        # tricks as the review API gives them, lists them by side and goes to one on a click.
        request = {"deal": p_deal, "trumps": p_trumps, "declarer": p_declarer, "played": p_cards[:len(tricks) * 4]}
        answer = urllib.request.urlopen(urllib.request.Request(
            url + "api/review", data=json.dumps(request).encode(), headers={"Content-Type": "application/json"}),
            timeout=60)
        reviewed = json.load(answer)["cards"]
        expected = [(i, c) for i, c in enumerate(reviewed) if c["cost"]]
        wait.until(lambda b: b.find_element(By.ID, "review").is_displayed())
        marked = [(e.get_attribute("data-card"), e.get_attribute("data-cost"))
                  for e in browser.find_elements(By.CSS_SELECTOR, "#history .played.costly")]
        check(expected and marked == [(c["card"], str(c["cost"])) for _, c in expected],
              "the costly cards marked %s, the API's %s" % (marked, expected))
        jumps = browser.find_elements(By.CSS_SELECTOR, "#costly button[data-review-index]")
        check(len(jumps) == len(expected), "each costly card listed: %d" % len(jumps))
        if expected and jumps:
            index = int(jumps[0].get_attribute("data-review-index"))
            entry = dict(expected)[index]
            side = "Declarer" if entry["seat"] in (p_declarer, SEATS[(SEATS.index(p_declarer) + 2) % 4]) else "Defence"
            listed = find("#costly").text
            check(listed.index(side) < listed.index(jumps[0].text), "the costly card listed under its side")
            jumps[0].click()
            settled()
            check(cards_played() == index and seat_to_play() == entry["seat"], "a costly card's click goes there")
            find("#redo").click()
            settled()
            cost = "cost %d trick" % entry["cost"]
            check(cost in find("#status").text, "the status gives the card's cost: %r" % find("#status").text)
        browser.execute_script("window.scrollTo(0, 0)")
        browser.save_screenshot(os.path.join(OUTDIR, "review.png"))

        # With a file loaded and the table shown, at 1366x768 the hands, the trick, the status,
        # the play's controls, the table and par and the file's board steps stay in view, and the
        # page does not scroll, through a whole deal.
        resize(1366, 768)
        # The table and par keep their room while the table is solved: the file's boards under
        # them stay where they are when it comes.
        place = ("(({left, top, right, bottom}) => [left, top, right, bottom])("
                 "  document.getElementById('boards-panel').getBoundingClientRect())")
        solving = script("[document.getElementById('table-button').click(), document.getElementById('dd-table').hidden, %s]" % place)
        wait.until(lambda b: "Par:" in b.find_element(By.ID, "par").text)
        check(solving[1] and script(place) == solving[2],
              "the file's boards stay put as the table comes: %s, then %s" % (solving[1:], script(place)))
        find("#deal-start").click()
        # The side's columns scrolled to the top, as a player leaves them.
        browser.execute_script("document.querySelectorAll('.side, .side-play, .side-more').forEach((e) => { e.scrollTop = 0; })")
        walk = play_to_the_end(".hand, #trick, #status, .controls button, #dd-table, #par, .board-steps button")
        faults = [(card + 1, outside, scrolls) for card, (outside, scrolls, _) in enumerate(walk) if outside or scrolls]
        check(len(walk) == 52 and not faults, "a deal played at 1366x768 with a file loaded, %d cards: "
              "(card, outside the view, the page scrolls) %s" % (len(walk), faults[:3]))
        settled()
        color_scheme("dark")
        browser.save_screenshot(os.path.join(OUTDIR, "desktop-1366x768-dark.png"))
        color_scheme("light")
        resize(1400, 1000)
        # The board again, with its own play and its review.
        find("#boards button[data-board-index='1']").click()
        wait.until(lambda b: b.find_element(By.ID, "review").is_displayed())
        settled()

        # The print layout: the diagram, the contract, the table and par and the review, on one
        # page without the controls.
        find("#table-button").click()
        wait.until(lambda b: "Par:" in b.find_element(By.ID, "par").text)
        browser.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print"})
        printed = script("Object.fromEntries(['felt', 'contract', 'dd-table', 'par', 'review', 'history', 'undo',"
                         "  'deal-form', 'table-button', 'review-button', 'play-input', 'export-download']"
                         "  .map((id) => [id, document.getElementById(id).checkVisibility()]))")
        check({id for id, shown in printed.items() if shown} == {"felt", "contract", "dd-table", "par", "review", "history"},
              "what is printed: %s" % printed)
        browser.save_screenshot(os.path.join(OUTDIR, "print.png"))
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
        wait.until(lambda b: "Board 7" in b.find_element(By.ID, "board-info").text)
        settled()
        check(hand_cards("E") == {c + r for c, ranks in zip("SHDC", e.split(".")) for r in ranks}, "LIN's East is the cards left")
        check(find("#declarer").get_attribute("value") == "W" and find("#trumps").get_attribute("value") == "H"
              and find("#level").get_attribute("value") == "4", "LIN's auction gives 4H by West")
        check("Both" in find("#board-info").text, "LIN's vulnerability")
        browser.save_screenshot(os.path.join(OUTDIR, "loaded-lin.png"))
        labels = [button.text for button in browser.find_elements(By.CSS_SELECTOR, "#boards button")]
        check(len(labels) == 3 and "Board 8" in labels[1] and "Board 9" in labels[2],
              "each LIN board its own number: %r" % labels)
        find("#boards button[data-board-index='1']").click()
        wait.until(lambda b: b.find_element(By.ID, "review").is_displayed())
        check("The claim of %d tricks against %d double dummy" % (claim, claim) in find("#review-start").text,
              "the LIN claim reviewed: %r" % find("#review-start").text)

        # Files as an online site exports them, read by the server with tenace-batch's reader:
        # each board with its play, doubled contract, auction and players, and its review the
        # one tenace-batch gives.
        for name, contract in (("bbo-export.pbn", "3♥X"), ("bbo-hand.lin", "3♥X")):
            path = os.path.abspath(os.path.join(DATA_DIR, name))
            run = subprocess.run([TENACE_BATCH, "--review", "-q", "-f", "json", path],
                                 capture_output=True, text=True, timeout=120)
            records = [json.loads(line) for line in run.stdout.splitlines()]
            find("#file-input").send_keys(path)
            wait.until(lambda b: len(b.find_elements(By.CSS_SELECTOR, "#boards button")) == len(records))
            for index, record in enumerate(records):
                find("#boards button[data-board-index='%d']" % index).click()
                review = record["review"]
                expected = [(c["card"], str(c["cost"])) for c in review["cards"] if c["cost"]]

                def costly_marks(b):
                    return script("[...document.querySelectorAll('#history .played.costly')]"
                                  "  .map((e) => [e.dataset.card, e.dataset.cost])")

                try:
                    WebDriverWait(browser, 60, poll_frequency=0.05).until(
                        lambda b: [tuple(m) for m in costly_marks(b)] == expected)
                except TimeoutException:
                    pass
                check(cards_shown("#history .played") == [c["card"] for c in review["cards"]],
                      "%s board %d: the play %s" % (name, record["board"], cards_shown("#history .played")))
                check([tuple(m) for m in costly_marks(browser)] == expected,
                      "%s board %d: costly cards %s, tenace-batch %s" % (name, record["board"], costly_marks(browser), expected))
                if index == 0:
                    check("played, makes, +730; double dummy from the start, makes +2, +1130" in find("#review-start").text,
                          "%s: the review's scores %r" % (name, find("#review-start").text))
                if review.get("claim"):
                    check("claim of %d tricks against %d" % (review["claim"]["tricks"], review["claim"]["declarer_tricks"])
                          in find("#review-start").text, "%s: the claim %r" % (name, find("#review-start").text))
            find("#boards button[data-board-index='0']").click()
            settled()
            check(find("#contract b").text == contract, "%s: the contract %r" % (name, find("#contract b").text))
            calls = script("[...document.querySelectorAll('#auction td')].map((e) => e.textContent)")
            check(calls[:4] == ["", "1♥", "Pass", "2♥"] and "X!" in calls and len([c for c in calls if c]) == 11,
                  "%s: the auction %s" % (name, calls))
            check("westie" in find(".hand[data-seat=W] h2").text and "norma" in find(".hand[data-seat=N] h2").text,
                  "%s: the players' names" % name)
        browser.save_screenshot(os.path.join(OUTDIR, "loaded-file-auction.png"))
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
            run = subprocess.run([TENACE_BATCH, "--review", "-q", "-f", "json", path],
                                 capture_output=True, text=True, timeout=120)
            return json.loads(run.stdout.splitlines()[0]) if run.stdout else {}

        Select(find("#export-format")).select_by_value("pbn")
        find("#export-copy").click()
        wait.until(lambda b: script("window.copied") is not None)
        copied = batch_record(script("window.copied"), "exported.pbn")
        check(copied.get("deal") == original["deal"] and copied.get("review") == original["review"],
              "the PBN copied reads back to the file's review: %s" % copied.get("review"))
        Select(find("#export-format")).select_by_value("lin")
        find("#export-download").click()
        wait.until(lambda b: script("window.savedName") is not None)
        saved_text = browser.execute_async_script("window.saved.text().then(arguments[0])")
        saved = batch_record(saved_text, "exported.lin")
        check(script("window.savedName") == "board-5.lin" and saved.get("deal") == original["deal"] and
              saved.get("review") == original["review"], "the LIN saved reads back: %s" % saved.get("review"))

        # The board on the table: each hand's points, the dealer marked and the vulnerable seats
        # coloured; a file's boards stepped with PageDown and P.
        find("#file-input").send_keys(os.path.abspath(os.path.join(DATA_DIR, "bbo-export.pbn")))
        wait.until(lambda b: "Friday" not in b.find_element(By.ID, "file-name").text and
                   len(b.find_elements(By.CSS_SELECTOR, "#boards button")) == 2)

        def board_marks():
            return script("Object.fromEntries([...document.querySelectorAll('.hand')].map((h) => [h.dataset.seat,"
                          "  [h.querySelector('.hcp').textContent, h.querySelector('.tag.dealer').checkVisibility(),"
                          "   h.classList.contains('vulnerable')]]))")

        points = {"A": 4, "K": 3, "Q": 2, "J": 1}

        def expected_marks(deal, dealer, vulnerable):
            return {seat: ["%d HCP" % sum(points.get(c, 0) for c in hand), seat == dealer, seat in vulnerable]
                    for seat, hand in zip(SEATS, deal[2:].split())}

        first_deal = "N:AT986.8.A8432.Q7 J75.763.95.AJ983 K3.AKJT5.KQT.KT6 Q42.Q942.J76.542"
        second_deal = "N:A765.2.AKJT6.QT8 K842.Q83.Q9432.9 J93.KJ75.75.AJ54 QT.AT964.8.K7632"
        wait.until(lambda b: "Board 5" in b.find_element(By.ID, "board-info").text)
        check(board_marks() == expected_marks(first_deal, "N", "NS"), "board 5's marks: %s" % board_marks())
        check(find("#previous-board").get_attribute("disabled") and not find("#next-board").get_attribute("disabled"),
              "on the first board only Next steps")
        find("body").send_keys(Keys.PAGE_DOWN)
        wait.until(lambda b: "Board 6" in b.find_element(By.ID, "board-info").text)
        check(board_marks() == expected_marks(second_deal, "E", "EW"), "board 6's marks: %s" % board_marks())
        browser.save_screenshot(os.path.join(OUTDIR, "board-marks.png"))
        find("body").send_keys("p")
        wait.until(lambda b: "Board 5" in b.find_element(By.ID, "board-info").text)

        # Single-dummy practice against the solver: with the declarer's view chosen, the
        # solver takes the defenders and leads a best card; the defenders' hands and every value
        # stay hidden until Reveal; a claim ends the play with the declarer's side's double-dummy
        # tricks and shows everything. The same seed leads the same card again.
        def choose(**fields):
            for field, value in fields.items():
                script("(() => { const e = document.getElementById(arguments[0]); e.value = arguments[1];"
                       "  e.dispatchEvent(new Event('change')); })()", field.replace("_", "-"), value)

        leader = SEATS[(SEATS.index(declarer) + 1) % 4]
        open_link(link(deal, trumps, declarer))
        choose(seed="7", pace="0", hands_view="declarer")
        wait.until(lambda b: cards_played() == 1)
        check(find("#solver-seats").get_attribute("value") == "defenders", "the declarer's view hands the defenders to the solver")
        solver_lead = cards_shown("#trick .card")[0]
        check(lead_values.get(solver_lead) == best, "the solver leads a best card: %s" % solver_lead)
        defenders = [leader, SEATS[(SEATS.index(leader) + 2) % 4]]
        wait.until(lambda b: seat_to_play() == next_seat and find("#status").text.endswith("to play."))
        hidden_cards = [c for seat in defenders for c in hand_cards(seat)
                        if find(".hand[data-seat=%s] .card[data-card=%s]" % (seat, c)).is_displayed()]
        check(not hidden_cards and find(".hand[data-seat=%s]" % leader).get_attribute("class").count("concealed"),
              "the defenders' hands are hidden: %s" % hidden_cards)
        check(not browser.find_elements(By.CSS_SELECTOR, ".hand .value:not([hidden])") and not find("#dd-table").is_displayed()
              and not find("#status").get_attribute("data-overall"), "no value shows while practising")
        browser.save_screenshot(os.path.join(OUTDIR, "practice.png"))
        accessible("practising, the defenders' hands hidden")
        dummy_card = cards_shown("button.card.playable")[0]
        find("button.card.playable[data-card=%s]" % dummy_card).click()
        wait.until(lambda b: cards_played() == 3)
        _, third_values = console_last_values(hands, trumps, declarer, [solver_lead, dummy_card])
        third = cards_shown("#trick .card")[2] if len(cards_shown("#trick .card")) == 3 else None
        check(third_values.get(third) == max(third_values.values()), "the solver's third hand plays a best card: %s" % third)
        find("#reveal").click()
        settled()
        check(hand_cards(leader) and find(".hand[data-seat=%s] button.card" % leader).is_displayed() and
              browser.find_elements(By.CSS_SELECTOR, ".hand .value:not([hidden])"), "Reveal shows the hands and values")
        won = int(find("#won-" + ("NS" if declarer in "NS" else "EW")).text)
        claimed = won + overall()  # the declarer plays fourth
        find("#claim").click()
        wait.until(lambda b: "ended in a claim" in b.find_element(By.ID, "status").text)
        check("declarer's side %d tricks" % claimed in find("#status").text and not cards_shown("button.card.playable"),
              "the claim ends the play: %r" % find("#status").text)
        wait.until(lambda b: b.find_element(By.ID, "review").is_displayed())
        check("The claim of %d tricks against %d double dummy" % (claimed, claimed) in find("#review-start").text,
              "the claim is reviewed: %r" % find("#review-start").text)
        open_link(link(deal, trumps, declarer))
        choose(seed="7", pace="0", solver_seats="defenders")
        wait.until(lambda b: cards_played() == 1)
        check(cards_shown("#trick .card") == [solver_lead], "the same seed, the same lead: %s" % cards_shown("#trick .card"))
        # The opening leader's view: the solver takes the declarer's side and the leader's hidden
        # partner, so that the trick goes round after the player's lead.
        find("#undo").click()
        choose(solver_seats="", hands_view="defender")
        settled()
        check(find("#solver-seats").get_attribute("value") == "declarer" and
              find(".hand[data-seat=%s]" % SEATS[(SEATS.index(leader) + 2) % 4]).get_attribute("class").count("concealed"),
              "the leader's view hides the partner and hands the declarer's side to the solver")
        find("button.card.playable").click()
        wait.until(lambda b: cards_played() >= 3)
        choose(solver_seats="", hands_view="all")

        # A server without the review: the page offers none.
        browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source":
            "const realFetch = window.fetch; window.fetch = (path, options) => path === '/api/review' ?"
            "  Promise.resolve(new Response('{\"error\": \"not found\"}', {status: 404})) : realFetch(path, options);"})
        browser.refresh()
        settled()
        find("#file-input").send_keys(pbn)
        wait.until(lambda b: len(b.find_elements(By.CSS_SELECTOR, "#boards button")) == 2)
        find("#boards button[data-board-index='1']").click()
        settled()
        check(not find("#review-button").is_displayed() and not find("#review").is_displayed(),
              "no review without the server's review")
    finally:
        browser.quit()
finally:
    server.terminate()
    server.wait(timeout=10)
    shutil.rmtree(profile, ignore_errors=True)

print("%d checks failed" % len(failures) if failures else "every check passed")
sys.exit(1 if failures else 0)
