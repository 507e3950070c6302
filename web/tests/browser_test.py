#!/usr/bin/python3
"""The page in a real browser (headless Chromium through Selenium): paste a deal of leads.txt,
read the card values shown, play a card by click and by keyboard, check the next seat's values
against the console, undo, show the table and par, refuse a bad deal; screenshots go to OUTDIR.

Usage: browser_test.py TENACE_WEB TENACE DATA_DIR OUTDIR. Exits 77 (skipped) when Chromium,
its driver or Selenium is not installed.
"""
import os
import re
import shutil
import subprocess
import sys
import time

CHROMIUM = shutil.which("chromium")
DRIVER = shutil.which("chromedriver")
if not CHROMIUM or not DRIVER:
    print("skipped: chromium and chromium-driver are not installed")
    sys.exit(77)

try:
    from selenium import webdriver  # noqa: E402 (only once Chromium is known to be there)
except ImportError:
    print("skipped: python3-selenium is not installed")
    sys.exit(77)
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402
from selenium.webdriver.support.ui import Select, WebDriverWait  # noqa: E402

TENACE_WEB, TENACE, DATA_DIR, OUTDIR = sys.argv[1:5]
SEATS = "NESW"
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED:", message)


def lead_line(index):
    lines = [l for l in open(os.path.join(DATA_DIR, "leads.txt")) if l.strip() and l[0] != "#"]
    words = lines[index].split()
    values = {w[:2]: int(w[3:]) for w in words[6:19]}
    return words[0], words[1], words[2:6], values, int(words[19][5:])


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


server = subprocess.Popen([TENACE_WEB, "--port", "0"], stdout=subprocess.PIPE, text=True)
try:
    url = re.search(r"http://\S+", server.stdout.readline()).group(0)
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                 "--window-size=1400,1000"):
        options.add_argument(flag)
    browser = webdriver.Chrome(service=Service(DRIVER), options=options)
    wait = WebDriverWait(browser, 60)
    try:
        def settled():
            wait.until(lambda b: b.find_element(By.ID, "status").get_attribute("data-state") == "settled")

        def shown_values():
            return {b.get_attribute("data-card"): int(b.find_element(By.CLASS_NAME, "value").text)
                    for b in browser.find_elements(By.CSS_SELECTOR, "button.card.playable")}

        def seat_to_play():
            return browser.find_element(By.CSS_SELECTOR, ".hand.to-play").get_attribute("data-seat")

        def overall():
            return int(browser.find_element(By.ID, "status").get_attribute("data-overall"))

        browser.get(url)
        settled()

        # Paste a deal of leads.txt with its trumps and declarer.
        declarer, trumps, hands, lead_values, best = lead_line(1)
        deal = "N:" + " ".join(hands)
        box = browser.find_element(By.ID, "deal-text")
        box.clear()
        box.send_keys(deal)
        Select(browser.find_element(By.ID, "trumps")).select_by_value(trumps)
        Select(browser.find_element(By.ID, "declarer")).select_by_value(declarer)
        browser.find_element(By.ID, "set-deal").click()
        settled()
        leader = SEATS[(SEATS.index(declarer) + 1) % 4]
        check(seat_to_play() == leader, "the opening leader %s is to play" % leader)
        check(shown_values() == lead_values, "lead values %s, expected %s" % (shown_values(), lead_values))
        check(overall() == best, "overall %d, expected %d" % (overall(), best))
        best_cards = {b.get_attribute("data-card") for b in browser.find_elements(By.CSS_SELECTOR, "button.card.best")}
        check(best_cards == {c for c, v in lead_values.items() if v == best}, "best cards marked: %s" % best_cards)

        # Click the lead with the lowest value; the next seat's values are the console's.
        lead = min(lead_values, key=lambda c: (lead_values[c], c))
        browser.find_element(By.CSS_SELECTOR, "button.card.playable[data-card=%s]" % lead).click()
        settled()
        next_seat = SEATS[(SEATS.index(leader) + 1) % 4]
        console_overall, console_values = console_last_values(hands, trumps, declarer, [lead])
        check(seat_to_play() == next_seat, "%s plays second" % next_seat)
        check(shown_values() == console_values, "second seat %s, console %s" % (shown_values(), console_values))
        check(overall() == console_overall == 13 - lead_values[lead],
              "second seat's overall %d, console %d" % (overall(), console_overall))
        trick = browser.find_elements(By.CSS_SELECTOR, "#trick .slot[data-seat=%s] .card" % leader)
        check(len(trick) == 1 and trick[0].get_attribute("data-card") == lead, "the lead lies on the table")
        os.makedirs(OUTDIR, exist_ok=True)
        browser.save_screenshot(os.path.join(OUTDIR, "after_lead.png"))

        # Undo: the opening lead's values again, and nothing on the table.
        browser.find_element(By.ID, "undo").click()
        settled()
        check(shown_values() == lead_values, "after undo: %s" % shown_values())
        check(not browser.find_elements(By.CSS_SELECTOR, "#trick .card"), "after undo the table is empty")

        # The same by keyboard: type the card at the prompt, take it back with the left arrow.
        play = browser.find_element(By.ID, "play-input")
        play.send_keys(lead.lower() + Keys.ENTER)
        settled()
        check(shown_values() == console_values, "typed lead: %s" % shown_values())
        play.send_keys("zz" + Keys.ENTER)
        error = browser.find_element(By.ID, "error")
        check(error.is_displayed() and "Invalid play" in error.text, "a typed non-card is refused")
        browser.find_element(By.TAG_NAME, "body").send_keys(Keys.ARROW_LEFT)
        settled()
        check(shown_values() == lead_values, "after the left arrow: %s" % shown_values())

        # The table and par panel, as the console's par analysis of board 1.
        browser.find_element(By.ID, "table-button").click()
        wait.until(lambda b: "Par:" in b.find_element(By.ID, "par").text)
        console = console_par(hands, 1)
        rows = {line[0]: line[2:] for line in console[:4]}
        for seat in "NSEW":
            cells = [browser.find_element(By.CSS_SELECTOR, "td[data-cell=%s%s]" % (seat, s)).text for s in "CDHSN"]
            levels = "".join("-" if int(t) < 7 else str(int(t) - 6) for t in cells)
            check(levels == rows[seat], "table row %s: %s, console %s" % (seat, levels, rows[seat]))
        par_text = browser.find_element(By.ID, "par").text
        check(par_text.endswith(console[4]), "par line %r, console %r" % (par_text, console[4]))
        browser.save_screenshot(os.path.join(OUTDIR, "desktop.png"))

        # A bad deal is refused with the server's message, and the deal on the table stays.
        box.clear()
        box.send_keys(deal[:-1])
        browser.find_element(By.ID, "set-deal").click()
        wait.until(lambda b: b.find_element(By.ID, "error").is_displayed()
                   and "bad deal" in b.find_element(By.ID, "error").text)
        check("West holds 12 cards, not 13" in error.text, "the refusal says why: %r" % error.text)
        check(shown_values() == lead_values, "the deal shown stays after a refusal")

        # A phone's width.
        browser.set_window_size(390, 1500)
        play.clear()
        play.send_keys(lead + Keys.ENTER)
        settled()
        check(shown_values() == console_values, "phone, after the lead: %s" % shown_values())
        browser.save_screenshot(os.path.join(OUTDIR, "phone.png"))
    finally:
        browser.quit()
finally:
    server.terminate()
    server.wait(timeout=10)

print("%d checks failed" % len(failures) if failures else "every check passed")
sys.exit(1 if failures else 0)
