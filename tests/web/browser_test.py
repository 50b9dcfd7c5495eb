"""The consultation pages in a real browser: headless Chromium, driven by
WebDriver, runs example rule sets through the pages -- answers by button, by
the certainty field with Enter and by access key, a refused answer, a why
walk, a step back, the results with a how and the rule network -- and compares the results
shown with voq consult on the same answers, the answers that the page
downloads.

    browser_test.py VOQ EXAMPLES [--screenshots FOLDER]
"""
import argparse
import contextlib
import os
import sys
import tempfile
import urllib.parse
import urllib.request

from selenium import webdriver
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.chrome.service import Service
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.support.wait import WebDriverWait

from serve_session import Server, answers_of, batch_results, environment_is_root


def browser(width, height):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--disable-gpu", "--disable-dev-shm-usage",
                     "--window-size=%d,%d" % (width, height)):
        options.add_argument(argument)
    # Chromium's sandbox cannot run as root; only then it goes.
    if environment_is_root():
        options.add_argument("--no-sandbox")
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


class Page:
    def __init__(self, driver):
        self.driver = driver

    @contextlib.contextmanager
    def next_page(self):
        """Waits until what the block does has brought a new page."""
        self.driver.execute_script("window.voqOldPage = true")
        yield
        WebDriverWait(self.driver, 10, ignored_exceptions=[WebDriverException]).until(
            lambda driver: driver.execute_script(
                "return !window.voqOldPage && document.readyState === 'complete'"))

    def css(self, selector):
        return self.driver.find_elements(By.CSS_SELECTOR, selector)

    def click(self, text):
        for button in self.css("button"):
            if button.text == text:
                button.click()
                return
        raise AssertionError("no button " + text + " on " + self.driver.current_url)

    def subject(self):
        fields = self.css("input[name=subject]")
        return fields[0].get_attribute("value") if fields else None

    def question_text(self):
        return self.css("#question")[0].text

    def type_answer(self, text):
        field = self.css("input#answer")[0]
        assert self.driver.switch_to.active_element == field, "the answer field has no focus"
        field.send_keys(text + Keys.ENTER)

    def access_key(self, key):
        # Chromium on Linux opens access keys with Alt.
        webdriver.ActionChains(self.driver).key_down(Keys.ALT).send_keys(key).key_up(Keys.ALT).perform()

    def results(self):
        shown = []
        for item in self.css("ol.results > li"):
            hypothesis = item.find_element(By.CSS_SELECTOR, ".hypothesis").text
            certainty = item.find_element(By.CSS_SELECTOR, ".certainty").text
            shown.append((hypothesis, certainty))
        return shown

    def state(self):
        return self.css("input[name=answers]")[0].get_attribute("value")


def answer(page, given, way):
    """Answers the open question with its prepared answer, the way chosen."""
    subject = page.subject()
    value = given[subject]
    with page.next_page():
        if subject.startswith("$") or value not in ("y", "n") or way == "field":
            page.type_answer(value)
        elif way == "key":
            page.access_key(value)
        else:
            page.click("Yes" if value == "y" else "No")


def check_why_and_back(page, given):
    """A why walk at the second question, a refused answer, and one step
    back, which asks the first question again."""
    first = page.subject()
    answer(page, given, "button")
    second = page.subject()
    with page.next_page():
        page.access_key("w")
    levels = page.css("section h3")
    assert [level.text for level in levels] == ["Why? (1)"], [level.text for level in levels]
    why = page.css("section .screen")[0].text
    assert why.startswith("I am trying to use an inference rule of the type"), why
    assert page.subject() == second
    if not second.startswith("$"):
        with page.next_page():
            page.type_answer("+5")
        refused = page.css("p.refused")
        assert refused and "refused" in refused[0].text, "no refusal shown"
        assert page.subject() == second
    with page.next_page():
        page.click("Back one question")
    assert page.subject() == first, (page.subject(), first)


def consult(page, url, examples, name, screenshots):
    given = answers_of(os.path.join(examples, name + ".answers"))
    page.driver.get(url)
    assert name in page.driver.title
    with page.next_page():
        page.click("Start the consultation")
    check_why_and_back(page, given)
    ways = ["button", "key", "field"]
    count = 0
    while page.subject() is not None:
        if screenshots and name == "car" and count == 1:
            with page.next_page():
                page.access_key("w")
            page.driver.save_screenshot(os.path.join(screenshots, "serve-question.png"))
        answer(page, given, ways[count % len(ways)])
        count += 1
    shown = page.results()
    check_how(page, shown)
    check_network(page, shown)
    if screenshots and name == "loan":
        save_whole_page(page.driver, os.path.join(screenshots, "serve-results.png"))
    rules = os.path.join(examples, name + ".rul")
    expected = batch_results(VOQ, rules, os.path.join(examples, name + ".answers"))
    assert shown == expected, (shown, expected)
    downloaded = download_answers(url, page.state())
    with tempfile.NamedTemporaryFile("w", suffix=".answers", encoding="utf-8") as file:
        file.write(downloaded)
        file.flush()
        assert batch_results(VOQ, rules, file.name) == expected
    print("ok", name, shown)


def check_how(page, shown):
    """The first result's How?, opened from the keyboard, shows the tree of
    implications that gave its certainty, down to the answers."""
    details = page.css("ol.results details")
    summary = details[0].find_element(By.TAG_NAME, "summary")
    assert summary.text == "How?", summary.text
    summary.send_keys(Keys.ENTER)
    assert details[0].get_attribute("open") is not None, "How? did not open from the keyboard"
    tree = details[0].find_element(By.CSS_SELECTOR, "ul.explanation").text.splitlines()
    hypothesis, certainty = shown[0]
    assert tree[0] == '"%s": %s' % (hypothesis, certainty), (tree[0], shown[0])
    assert any(line.strip().startswith("contribution ") for line in tree), tree
    assert any(line.strip().startswith("answer ") for line in tree), tree


def check_network(page, shown):
    """The picture has loaded and says in words what it is; the tree names
    every hypothesis with the certainty that the results give it."""
    pictures = page.css(".network img")
    assert pictures, "no picture of the rule network"
    width = page.driver.execute_script("return arguments[0].naturalWidth", pictures[0])
    assert width > 0, "the picture of the rule network did not load"
    # On a phone's width the picture shrinks to fit, and the page does not
    # scroll sideways (the tree scrolls in its own box).
    page.driver.set_window_size(400, 900)
    widths = page.driver.execute_script(
        "const root = document.documentElement;"
        "return [arguments[0].getBoundingClientRect().width, root.clientWidth, root.scrollWidth]",
        pictures[0])
    page.driver.set_window_size(900, 1000)
    assert widths[0] < width and widths[0] <= widths[1] and widths[2] <= widths[1], (width, widths)
    assert pictures[0].get_attribute("alt").startswith("The rule network drawn as a graph:")
    tree = page.css(".network pre.tree")[0].text.splitlines()
    for hypothesis, certainty in shown:
        assert "%s  [%s]" % (hypothesis, certainty) in tree, (hypothesis, certainty, tree)


def save_whole_page(driver, path):
    """A screenshot of the page from top to bottom, at the window's width."""
    width = driver.get_window_size()["width"]
    height = driver.execute_script("return document.documentElement.scrollHeight")
    driver.set_window_size(width, height + 150)
    driver.save_screenshot(path)
    driver.set_window_size(width, 1000)


def download_answers(url, state):
    query = urllib.parse.urlencode({"answers": state})
    with urllib.request.urlopen(url + "answers?" + query, timeout=10) as reply:
        assert reply.headers["Content-Disposition"].startswith("attachment")
        return reply.read().decode("utf-8")


def main():
    global VOQ
    parser = argparse.ArgumentParser()
    parser.add_argument("voq")
    parser.add_argument("examples")
    parser.add_argument("--screenshots")
    arguments = parser.parse_args()
    VOQ = arguments.voq
    driver = browser(900, 1000)
    try:
        page = Page(driver)
        for name in ("car", "loan"):
            with Server(VOQ, os.path.join(arguments.examples, name + ".rul")) as server:
                consult(page, server.url, arguments.examples, name, arguments.screenshots)
    finally:
        driver.quit()
    print("2 passed, 0 failed")


if __name__ == "__main__":
    sys.exit(main())
