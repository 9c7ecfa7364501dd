// The browser that the desktop tool opens in its end-to-end test: started by the tool (through
// VORNEX_BROWSER) with the editor's address as last argument, it opens the speed-dial editor in
// headless Chromium or Firefox, changes one entry as a user types it, sends the page, checks the
// answer page and writes "ok" (or the error) to the --done file.
//
//   node edit_entry.js --browser chromium --done FILE [--number 0012 --phone P --name N] URL
'use strict';
const fs = require('node:fs');
const { parseArgs } = require('node:util');
const { launch } = require('../lib/browsers');
const { ready: readyWithin, replaceText } = require('../lib/page_input');

const ready = (page) => readyWithin(page, 30000);

const { values: opts, positionals } = parseArgs({
  allowPositionals: true,
  options: {
    browser: { type: 'string', default: 'chromium' },
    done: { type: 'string' },
    number: { type: 'string', default: '0012' },
    phone: { type: 'string', default: '0399887766' },
    name: { type: 'string', default: 'BROWSER' },
  },
});

async function main() {
  const url = positionals[positionals.length - 1];
  const session = await launch(opts.browser);
  try {
    const page = await session.browser.newPage();
    await page.goto(url);
    await page.waitForSelector('#speed-dial', { timeout: 30000 });
    await Promise.all([page.waitForNavigation({ timeout: 30000 }), page.click('#speed-dial')]);
    await ready(page);
    const field = (item) => `m070_${opts.number}n${item}`;
    await replaceText(page, field(1), opts.phone);
    await replaceText(page, field(2), opts.name);
    await page.keyboard.press('Tab');
    await Promise.all([page.waitForNavigation({ timeout: 60000 }), page.click('#save1')]);
    await ready(page);
    const shown = await page.$eval(`[name="${field(2)}"]`, (e) => e.value);
    if (shown !== opts.name) throw new Error(`the answer page shows "${shown}" for ${field(2)}`);
  } finally {
    await session.close();
  }
}

main().then(
  () => fs.writeFileSync(opts.done, 'ok\n'),
  (error) => {
    console.error(`edit_entry.js: ${error && error.message ? error.message : error}`);
    fs.writeFileSync(opts.done, `error: ${error && error.stack ? error.stack : error}\n`);
  },
);
