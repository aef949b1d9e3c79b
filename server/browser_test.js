// Drives the demo page as a visitor would: types a misspelt query, submits,
// reads "Did you mean", follows an alternative, and uses the keyboard alone.
// Run by browser_test.sh, which starts the server (QM_BASE_URL).
"use strict";

const assert = require("node:assert/strict");
const puppeteer = require("puppeteer-core");

const base = process.env.QM_BASE_URL;

async function answered(page, count) {
  await page.waitForSelector(`body[data-answered="${count}"]`, { timeout: 20000 });
}

async function main() {
  const browser = await puppeteer.launch({
    executablePath: process.env.QM_CHROMIUM,
    headless: false, // the flags below make it headless, exactly as listed
    userDataDir: process.env.QM_PROFILE,
    args: [
      "--no-sandbox", "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
    ],
  });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 960, height: 560 });
    await page.goto(`${base}/`, { waitUntil: "load" });

    // Type, submit, read the correction.
    await page.type("#q", "teh qiuck borwn fox");
    await page.keyboard.press("Enter");
    await answered(page, 1);
    assert.equal(await page.$eval("#didyoumean", (e) => e.hidden), false);
    assert.equal(await page.$eval("#corrected", (e) => e.textContent), "the quick brown fox");
    assert.deepEqual(await page.$$eval("#corrected mark", (m) => m.map((e) => e.textContent)),
                     ["the", "quick", "brown"]);
    assert.equal(await page.$eval("#asTyped", (e) => e.textContent), "teh qiuck borwn fox");
    const alternatives = await page.$$eval("#alternativeList a", (a) => a.map((e) => e.textContent));
    assert.ok(alternatives.length >= 1, "no alternatives shown");
    assert.ok(!alternatives.includes("the quick brown fox"), "the correction is repeated as an alternative");
    if (process.env.QM_SCREENSHOT) await page.screenshot({ path: process.env.QM_SCREENSHOT });

    // An alternative searches again.
    await page.click("#alternativeList li:first-child a");
    await answered(page, 2);
    assert.equal(await page.$eval("#q", (e) => e.value), alternatives[0]);
    assert.equal(new URL(page.url()).searchParams.get("q"), alternatives[0]);

    // Keyboard alone: from the search box, Tab to the button, Tab to the
    // correction, Enter searches it.
    await page.goto(`${base}/?q=${encodeURIComponent("teh qiuck borwn fox")}`, { waitUntil: "load" });
    await answered(page, 1);
    await page.focus("#q");
    await page.keyboard.press("Tab");
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => document.activeElement.id), "corrected");
    await page.keyboard.press("Enter");
    await answered(page, 2);
    assert.equal(await page.$eval("#q", (e) => e.value), "the quick brown fox");
    assert.equal(await page.$eval("#didyoumean", (e) => e.hidden), true);

    // Words no dictionary knows are kept, never offered as an empty correction.
    await page.goto(`${base}/?q=${encodeURIComponent("Москва гостиница")}`, { waitUntil: "load" });
    await answered(page, 1);
    assert.equal(await page.$eval("#didyoumean", (e) => e.hidden), true);

    // A phone-sized window: nothing runs off the side.
    await page.setViewport({ width: 360, height: 640 });
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    assert.ok(overflow <= 0, `the page is ${overflow}px wider than a phone`);

    // The footer's API link opens the page made from /openapi.json.
    await page.setViewport({ width: 1200, height: 800 });
    await page.goto(`${base}/`, { waitUntil: "load" });
    await Promise.all([page.waitForNavigation({ waitUntil: "load" }), page.click("footer a")]);
    await page.waitForSelector("section.endpoint", { timeout: 20000 });
    const endpoints = await page.$$eval("section.endpoint h2", (hs) => hs.map((h) => h.textContent));
    assert.ok(endpoints.includes("POST /v1/correct"), endpoints.join("; "));
    assert.ok(endpoints.includes("PUT /v1/custom/{id}"), endpoints.join("; "));
    console.log("1 passed, 0 failed");
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  console.error(error);
  console.log("0 passed, 1 failed");
  process.exit(1);
});
