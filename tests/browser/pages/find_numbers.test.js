// The speed-dial editor's search and free-number list, and the start page's counts, in a real
// browser (Debian's Chromium or Firefox ESR, headless) against `vornex-cli edit --no-browser` on
// a small phone book.
//
//   node find_numbers.test.js --browser chromium|firefox --cli PATH/vornex-cli
'use strict';
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { parseArgs } = require('node:util');
const { launch, driverMissing } = require('../lib/browsers');
const { ready, replaceText } = require('../lib/page_input');
const fixtures = require('../lib/fixtures');
const { ToolProcess } = require('../lib/tool');

const { values: opts } = parseArgs({
  options: {
    browser: { type: 'string', default: 'chromium' },
    cli: { type: 'string' },
  },
});
const BROWSER = opts.browser;
if (driverMissing()) {
  console.error(driverMissing());
  process.exit(1);
}
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vornex-find-'));

// 0012 and 0777 read ﾔﾏﾀﾞ; block 2 (1000-1499) is full but for 1003 and 1250; 5123 is ｽｽﾞｷ.
function speedDial() {
  const e = {
    12: ['03-1234-5678', '山田商事', 'ﾔﾏﾀﾞｼｮｳｼﾞ', '1', '01', '0'],
    777: ['0612340000', 'ヤマダ運送', 'ﾔﾏﾀﾞｳﾝｿｳ', '2', '02', '1'],
    5123: ['0451112222', '鈴木', 'ｽｽﾞｷ', '1', '01', '0'],
  };
  for (let n = 1000; n < 1500; n++) {
    if (n !== 1003 && n !== 1250) e[n] = [`0311${n}`, `取引先${n}`, 'ﾄﾘﾋｷｻｷ', '1', '03', '2'];
  }
  return e;
}
const files = { speedDial: path.join(work, 'find.csv'), extensions: path.join(work, 'find-ext.csv') };
fixtures.writeSpeedDialCsv(files.speedDial, speedDial());
fixtures.writeExtensionCsv(files.extensions, { 101: ['201', '山田', 'ﾔﾏﾀﾞ'], 102: ['202', '経理課', 'ｹｲﾘｶ'] });

async function listed(page, list) {
  return page.$$eval(`#${list} li`, (items) => items.map((li) => li.dataset.number || `E${li.dataset.position}`));
}

// Replaces the search field's text as a user does: select all, delete, type.
// Waits until the list shows the whole text's matches: a list drawn for part of the text (the
// pause can end between two keys on a busy machine) is redrawn, and its items are then gone.
async function search(page, text) {
  await page.evaluate(() => { window.vornexFindTiming = null; });
  await page.focus('#vx-find');
  await page.$eval('#vx-find', (e) => e.select());
  await page.keyboard.press('Backspace');
  await page.keyboard.type(text);
  await page.waitForFunction((t) => window.vornexFindTiming && window.vornexFindTiming.text === t, {}, text);
}

async function activeName(page) {
  return page.evaluate(() => document.activeElement && document.activeElement.name);
}

describe(`finding numbers in ${BROWSER}`, () => {
  let browser, tool, page;
  const dialogs = [];
  let dialogAnswer = 'accept';

  before(async () => {
    tool = await ToolProcess.start(opts.cli, ['edit', '--speed-dial', files.speedDial, '--extension-file', files.extensions]);
    browser = await launch(BROWSER);
    page = await browser.browser.newPage();
    await page.setViewport({ width: 1280, height: 900 });
    page.on('dialog', (d) => {
      dialogs.push(d.message());
      if (dialogAnswer === 'accept') d.accept(); else d.dismiss();
    });
  });

  after(async () => {
    if (browser) await browser.close();
    if (tool) await tool.stop();
    fs.rmSync(work, { recursive: true, force: true });
  });

  it('shows the numbers in use on the start page, in all and per block of 500', async () => {
    await page.goto(tool.url);
    await page.waitForSelector('body[data-counts-ready="true"]');
    assert.match(await page.$eval('#vx-count-total', (e) => e.textContent), /\b501\b/);
    const counts = await page.$$eval('#vx-count-blocks li', (items) =>
      items.map((li) => [li.dataset.block, li.querySelector('.count').textContent]));
    assert.equal(counts.length, 20);
    assert.deepEqual([counts[0], counts[1], counts[2], counts[10], counts[19]],
      [['0', '1件'], ['1', '1件'], ['2', '498件'], ['10', '1件'], ['19', '0件']]);
  });

  it('lists the ﾔﾏﾀﾞ entries as やまだ is typed, without touching an unsent change', async () => {
    await page.goto(tool.url + '16tansyuku_01m.html?1');
    await ready(page);
    const label = await page.$eval('label[for="vx-find"]', (e) => e.textContent);
    assert.ok(label.length > 0, 'the search field has a visible label');
    await replaceText(page, 'm070_0001n2', '未送信');
    await search(page, 'やまだ');
    await page.waitForSelector('#vx-find-results li');
    assert.deepEqual(await listed(page, 'vx-find-results'), ['0012', '0777', 'E101']);
    assert.equal(await page.$eval('[name="m070_0001n2"]', (e) => e.value), '未送信');
    const timing = await page.evaluate(() => window.vornexFindTiming);
    console.log(`# ${BROWSER}: typing to list shown ${timing.shownMs.toFixed(1)} ms after the pause (request ${timing.requestMs.toFixed(1)} ms)`);
  });

  it('finds by phone number digits and by full-width letters', async () => {
    const cases = [['0312', ['0012']], ['０６１２３', ['0777']], ['ｽｽﾞｷ', ['5123']], ['けいり', ['E102']]];
    for (const [text, numbers] of cases) {
      await search(page, text);
      await page.waitForFunction((want) => {
        const items = [...document.querySelectorAll('#vx-find-results li')];
        return items.map((li) => li.dataset.number || `E${li.dataset.position}`).join() === want;
      }, { timeout: 10000 }, numbers.join());
    }
  });

  it('opens a found entry on its sub-page with the cursor on its row, asking before the change is left', async () => {
    await search(page, 'やまだ');
    await page.waitForSelector('#vx-find-results li[data-number="0012"]');
    await page.click('#vx-find-results li[data-number="0012"] button');
    await page.waitForFunction(() => document.activeElement && document.activeElement.name === 'm070_0012n1');
    assert.equal(await page.$eval('[name="m070_0001n2"]', (e) => e.value), '未送信', 'the same sub-page: nothing reloaded');

    dialogAnswer = 'dismiss';
    await page.click('#vx-find-results li[data-number="0777"] button');
    await new Promise((r) => setTimeout(r, 500));
    assert.equal(dialogs.length, 1, 'leaving the unsent change asks first');
    assert.equal(await page.$eval('#rows td.num', (e) => e.textContent), '0000');
    assert.equal(await page.$eval('[name="m070_0001n2"]', (e) => e.value), '未送信');

    dialogAnswer = 'accept';
    await page.click('#vx-find-results li[data-number="0777"] button');
    await page.waitForFunction(() => document.querySelector('#rows td.num').textContent === '0750');
    await page.waitForFunction(() => document.activeElement && document.activeElement.name === 'm070_0777n1');
    assert.equal(await page.$eval('[name="m070_0777n2"]', (e) => e.value), 'ヤマダ運送');
  });

  it('lists the free numbers of a block and opens one', async () => {
    await page.select('#vx-free-block', '2');
    await page.waitForSelector('#vx-free-results li');
    assert.deepEqual(await listed(page, 'vx-free-results'), ['1003', '1250']);
    await page.click('#vx-free-results li[data-number="1250"] button');
    await page.waitForFunction(() => document.querySelector('#rows td.num').textContent === '1250');
    assert.equal(await activeName(page), 'm070_1250n1');
    assert.equal(await page.$eval('[name="m070_1250n1"]', (e) => e.value), '');
  });

  it('opens a found extension on the extension directory with the cursor on its name', async () => {
    await search(page, 'やまだ');
    await page.waitForSelector('#vx-find-results li[data-position="101"]');
    await Promise.all([page.waitForNavigation(), page.click('#vx-find-results li[data-position="101"] button')]);
    await ready(page);
    await page.waitForFunction(() => document.activeElement && document.activeElement.name === 'm072_101n2');
    assert.equal(await page.$eval('[name="m072_101n2"]', (e) => e.value), '山田');
  });
});
