// The editor pages in a real browser (Debian's Chromium or Firefox ESR, headless), against
// `vornex-cli edit --no-browser` and `vornex-cli view-history --no-browser` on small fixtures.
//
//   node editor_pages.test.js --browser chromium|firefox --cli PATH/vornex-cli --screenshots DIR
//
// When the given vornex-cli has no editor commands yet, the pages are served by the stand-in
// server of lib/fixture_server.js and the checks that need the tool itself are skipped.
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
const { FixtureServer } = require('../lib/fixture_server');
const { ToolProcess, hasEditor, dump } = require('../lib/tool');

const { values: opts } = parseArgs({
  options: {
    browser: { type: 'string', default: 'chromium' },
    cli: { type: 'string' },
    screenshots: { type: 'string' },
    docroot: { type: 'string', default: path.join(__dirname, '..', '..', '..', 'HTMLFiles') },
  },
});
const BROWSER = opts.browser;
if (driverMissing()) {
  console.error(driverMissing());
  process.exit(1);
}
const useTool = !!opts.cli && hasEditor(opts.cli);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vornex-pages-'));
const files = fixtures.writeAll(work);
const shots = opts.screenshots || path.join(work, 'screenshots');
fs.mkdirSync(shots, { recursive: true });

if (!useTool)
  console.log(`# ${opts.cli || 'vornex-cli'} has no editor commands: pages served by the stand-in server; tool checks skipped`);

async function open(page, url) {
  await page.goto(url);
  await ready(page);
}

// Clicks a submit control and waits for the tool's answer page to be drawn.
async function submitBy(page, action) {
  await Promise.all([page.waitForNavigation({ timeout: 30000 }), action()]);
  await ready(page);
}

async function value(page, name) {
  return page.$eval(`[name="${name}"]`, (e) => e.value);
}

async function shownNumbers(page) {
  return page.$$eval('#rows tr td.num', (cells) => cells.map((c) => c.textContent));
}

async function shot(page, name) {
  await page.screenshot({ path: path.join(shots, `${BROWSER}-${name}.png`), fullPage: false });
}

function postCounter(page) {
  const counter = { posts: 0 };
  page.on('request', (r) => { if (r.method() === 'POST') counter.posts++; });
  return counter;
}

describe(`phone book editor in ${BROWSER}`, () => {
  let browser, server, page, counter;
  const savedSpeedDial = path.join(work, 'saved.dat3');
  const savedExtensions = path.join(work, 'saved.dat4');
  const dialogs = [];
  let dialogAnswer = 'accept';

  before(async () => {
    if (useTool) {
      server = await ToolProcess.start(opts.cli, ['edit', '--speed-dial', files.speedDial,
        '--extension-file', files.extensions, '--save', savedSpeedDial, '--save', savedExtensions]);
    } else {
      server = new FixtureServer(opts.docroot, { speedDial: fixtures.speedDialEntries(), extensions: fixtures.extensionEntries() });
      await server.start();
    }
    browser = await launch(BROWSER);
    page = await browser.browser.newPage();
    await page.setViewport({ width: 1280, height: 900 });
    page.on('dialog', (d) => {
      dialogs.push({ type: d.type(), message: d.message() });
      if (dialogAnswer === 'accept') d.accept(); else d.dismiss();
    });
    counter = postCounter(page);
  });

  after(async () => {
    if (browser) await browser.close();
    if (server && !useTool) await server.stop();
    if (server && useTool && server.child.exitCode === null) await server.stop();
  });

  it('opens the speed-dial editor from the start page', async () => {
    await page.goto(server.url);
    await page.waitForSelector('#speed-dial');
    await shot(page, 'hoshu');
    await Promise.all([page.waitForNavigation(), page.click('#speed-dial')]);
    await ready(page);
    const numbers = await shownNumbers(page);
    assert.equal(numbers.length, 50);
    assert.equal(numbers[0], '0000');
    assert.equal(numbers[49], '0049');
    assert.equal(await value(page, 'm070_0000n1'), '0312345678');
    assert.equal(await value(page, 'm070_0000n2'), '本社 代表');
    assert.equal(await value(page, 'm070_0012n4'), '101');
  });

  it('pages to sub-page 3 and shows entries 0100 to 0149', async () => {
    await page.click('#next');
    await page.waitForFunction(() => document.querySelector('#rows td.num').textContent === '0050');
    await page.click('#next');
    await page.waitForFunction(() => document.querySelector('#rows td.num').textContent === '0100');
    const numbers = await shownNumbers(page);
    assert.equal(numbers[49], '0149');
    assert.equal(await page.$eval('#subpage', (s) => s.value), '3');
    assert.match(page.url(), /16tansyuku_01m\.html\?3$/);
    assert.equal(await value(page, 'm070_0100n1'), '0311100100');
    assert.equal(await value(page, 'm070_0149n3'), 'ﾄﾘﾋｷｻｷ149');
    await shot(page, 'speed-dial');
  });

  it('chooses a sub-page from the list', async () => {
    await page.select('#subpage', '5');
    await page.waitForFunction(() => document.querySelector('#rows td.num').textContent === '0200');
    assert.equal((await shownNumbers(page))[49], '0249');
    assert.match(page.url(), /16tansyuku_01m\.html\?5$/);
    await page.goBack();
    await page.waitForFunction(() => document.querySelector('#rows td.num').textContent === '0100');
  });

  it('jumps to 9999: the last sub-page, cursor on its row', async () => {
    await page.click('#jump', { clickCount: 3 });
    await page.keyboard.type('9999');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelector('#rows td.num').textContent === '9950');
    assert.equal(await page.$eval('#subpage', (s) => s.value), '200');
    assert.equal(await page.evaluate(() => document.activeElement.name), 'm070_9999n1');
    assert.equal(await value(page, 'm070_9999n1'), '#9999');
    assert.equal(counter.posts, 0);
  });

  it('moves with the keyboard, never submits on Enter, and asks before unsent changes are left', async () => {
    await open(page, server.url + '16tansyuku_01m.html?3');
    await page.focus('[name="m070_0100n1"]');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.name), 'm070_0100n2');
    await page.keyboard.type('X');
    await page.keyboard.press('Enter');
    assert.equal(await page.evaluate(() => document.activeElement.name), 'm070_0101n2');
    assert.equal(counter.posts, 0);
    assert.equal(await page.$eval('[name="m070_0100n2"]', (e) => e.classList.contains('changed')), true);
    const before = dialogs.length;
    dialogAnswer = 'dismiss';
    await page.click('#next');
    await new Promise((r) => setTimeout(r, 500));
    dialogAnswer = 'accept';
    assert.equal(dialogs.length, before + 1, 'paging away with a change asks first');
    assert.match(dialogs[before].message, /登録していない変更/);
    assert.equal((await shownNumbers(page))[0], '0100', 'answering no stays on the sub-page');
    await replaceText(page, 'm070_0100n2', '取引先100');
    assert.equal(await page.$eval('[name="m070_0100n2"]', (e) => e.classList.contains('changed')), false);
  });

  it('refuses a character Shift_JIS cannot hold and posts nothing', async () => {
    await open(page, server.url + '16tansyuku_01m.html?3');
    await replaceText(page, 'm070_0104n2', '𠮷田');
    await page.click('#save2');
    await page.waitForSelector('#problems .problems');
    const text = await page.$eval('#problems', (e) => e.textContent);
    assert.match(text, /「𠮷」\(U\+20BB7\)/);
    assert.equal(await page.evaluate(() => document.activeElement.name), 'm070_0104n2');
    await replaceText(page, 'm070_0106n1', '03-1234-ab');
    await replaceText(page, 'm070_0107n2', 'とても長い名前はここまで入らない');
    await replaceText(page, 'm070_0108n4', '0');
    await page.click('#save1');
    await new Promise((r) => setTimeout(r, 300));
    const all = await page.$eval('#problems', (e) => e.textContent);
    assert.match(all, /電話番号に使える文字.*「a」/);
    assert.match(all, /名前が長すぎます: 32バイト/);
    assert.match(all, /用途（1、2、101～120）を入れてください/);
    await shot(page, 'speed-dial-problems');
    assert.equal(counter.posts, 0, 'nothing was posted');
    assert.match(page.url(), /16tansyuku_01m\.html\?3$/);
  });

  it('submits an edited name and phone number and shows them again after the answer', async () => {
    await open(page, server.url + '16tansyuku_01m.html?3');
    await replaceText(page, 'm070_0101n1', '０３－９９９９－８８８８');
    await replaceText(page, 'm070_0101n2', '新しい名前');
    await replaceText(page, 'm070_0101n3', 'あたらしい');
    await page.keyboard.press('Tab');
    assert.equal(await value(page, 'm070_0101n1'), '03-9999-8888', 'full-width phone made ASCII');
    assert.equal(await value(page, 'm070_0101n3'), 'ｱﾀﾗｼｲ', 'reading made half-width katakana');
    const posts = counter.posts;
    await submitBy(page, () => page.click('#save1'));
    assert.equal(counter.posts, posts + 1);
    assert.match(page.url(), /16tansyuku_01m\.html\?3$/);
    assert.equal(await value(page, 'm070_0101n1'), '03-9999-8888');
    assert.equal(await value(page, 'm070_0101n2'), '新しい名前');
    assert.equal(await value(page, 'm070_0101n3'), 'ｱﾀﾗｼｲ');
    assert.equal(await value(page, 'm070_0102n2'), '取引先102', 'the rest of the sub-page unchanged');
    assert.match(await page.$eval('#status', (e) => e.textContent), /0100～0149 を登録しました/);
  });

  it('shows the tool\'s usage message and keeps the submitted values on the page', { skip: !useTool }, async () => {
    await open(page, server.url + '16tansyuku_01m.html?3');
    // The page would refuse this; the form is sent past its checks to see the tool's answer.
    await submitBy(page, () => page.evaluate(() => {
      const f = document.getElementById('f');
      f.elements.namedItem('m070_0102n4').value = '0';
      f.elements.namedItem('m070_0102n2').value = '用途なし';
      HTMLFormElement.prototype.submit.call(f);
    }));
    await server.waitForMessage('短縮番号 0102 の用途が「0」または範囲外に設定されています。');
    assert.equal(await value(page, 'm070_0102n4'), '0');
    assert.equal(await value(page, 'm070_0102n2'), '用途なし');
    assert.equal(await value(page, 'm070_0102n1'), '0311100102');
    assert.equal(await page.$eval('#n0102', (e) => e.classList.contains('bad')), true);
    assert.match(await page.$eval('#problems', (e) => e.textContent), /短縮 0102: 電話番号があるときは用途/);
    assert.match(await page.$eval('#status', (e) => e.textContent), /ツールに登録されていません/);
    await shot(page, 'speed-dial-usage-error');
  });

  it('points out a duplicate, shows the tool\'s duplicate message and keeps the submitted values', async () => {
    await open(page, server.url + '16tansyuku_01m.html?3');
    assert.equal(await value(page, 'm070_0102n4'), '1', 'the refused usage was not stored');
    await replaceText(page, 'm070_0103n1', '0311100100');
    await page.keyboard.press('Tab');
    assert.match(await page.$eval('#dups', (e) => e.textContent), /0100 と 0103/, 'the page points the duplicate out');
    await submitBy(page, () => page.click('#save2'));
    if (useTool) await server.waitForMessage('短縮番号0100番と0103番が重複して登録されています。');
    assert.equal(await value(page, 'm070_0103n1'), '0311100100');
    assert.equal(await value(page, 'm070_0100n1'), '0311100100');
  });

  // Sub-page 3 now holds the duplicate 0100/0103, so the tool writes its duplicate message once
  // for every form of this sub-page it decodes: the server's own count of the posts it took.
  function toolPosts() {
    return server.stderr.split('短縮番号0100番と0103番が重複して登録されています。').length - 1;
  }

  it('submits and is reloaded as soon as the answer arrives: one post, the value stored once', async () => {
    await open(page, server.url + '16tansyuku_01m.html?3');
    await replaceText(page, 'm070_0104n2', '再読込');
    await page.keyboard.press('Tab');
    const posts = counter.posts;
    const decoded = useTool ? toolPosts() : 0;
    const dialogsBefore = dialogs.length;
    const answer = page.waitForResponse((r) => r.request().method() === 'POST');
    await page.click('#save1');
    const response = await answer;
    if (useTool) {
      assert.equal(response.status(), 303);
      assert.match(response.headers().location, /^\/16tansyuku_01m\.html\?3$/);
    }
    // Chromium refuses a reload for the moment the answer's page is being attached: tried again.
    for (let tries = 0; ; tries++) {
      try {
        await page.reload();
        break;
      } catch (e) {
        if (tries > 50 || !/Not attached|detached/i.test(e.message)) throw e;
        await new Promise((r) => setTimeout(r, 20));
      }
    }
    await ready(page);
    await new Promise((r) => setTimeout(r, 300)); // a second post would have arrived by now
    assert.equal(counter.posts, posts + 1, 'the browser posted once');
    if (useTool) assert.equal(toolPosts(), decoded + 1, 'the tool decoded one form');
    assert.deepEqual(dialogs.slice(dialogsBefore), [], 'no question before the reload');
    assert.match(page.url(), /16tansyuku_01m\.html\?3$/);
    assert.equal(await value(page, 'm070_0104n2'), '再読込');
    assert.equal(await value(page, 'm070_0104n1'), '0311100104');
  });

  it('goes Back after a submit without posting again or asking', async () => {
    await open(page, server.url + '16tansyuku_01m.html?3');
    await page.click('#next');
    await page.waitForFunction(() => document.querySelector('#rows td.num').textContent === '0150');
    await replaceText(page, 'm070_0151n1', '0311100151');
    await replaceText(page, 'm070_0151n2', '戻る前');
    await replaceText(page, 'm070_0151n4', '1');
    await page.keyboard.press('Tab');
    const posts = counter.posts;
    const dialogsBefore = dialogs.length;
    await submitBy(page, () => page.click('#save1'));
    assert.match(page.url(), /16tansyuku_01m\.html\?4$/);
    assert.equal(await value(page, 'm070_0151n2'), '戻る前');
    // Chromium keeps the sub-page the page pushed (?4) before the answer, Firefox replaces it with
    // the answer of the same address: Back shows ?4 or ?3, drawn afresh or as the browser kept it.
    await page.evaluate(() => { window.vornexBeforeBack = true; history.back(); });
    const until = Date.now() + 20000;
    let shown = null;
    while (!shown && Date.now() < until) {
      await new Promise((r) => setTimeout(r, 100));
      shown = await page.evaluate(() => !window.vornexBeforeBack && document.body &&
        document.body.dataset.ready === 'true' &&
        [location.search, document.querySelector('#rows td.num').textContent]).catch(() => null);
    }
    assert.ok(shown, 'the page before the submit is shown');
    assert.ok(['?3,0100', '?4,0150'].includes(shown.join(',')), shown.join(','));
    await new Promise((r) => setTimeout(r, 300));
    assert.equal(counter.posts, posts + 1, 'Back posted nothing');
    assert.equal(dialogs.length, dialogsBefore, 'Back asked nothing');
  });

  it('saves an extension name while the extension number stays as it was', async () => {
    await open(page, server.url + '18tel_01m.html');
    assert.equal(await page.$eval('#p101 td.mono', (e) => e.textContent), '201');
    assert.equal(await value(page, 'm072_101n2'), '総務');
    assert.equal(await value(page, 'm072_301n2'), '受付');
    assert.equal(await page.$$eval('#rows tr:not(.section)', (r) => r.length), 36);
    assert.equal(await page.$$eval('input[name$="n1"]', (r) => r.every((e) => e.type === 'hidden')), true,
      'the extension number is not an editable field');
    await replaceText(page, 'm072_102n2', '会計課');
    await replaceText(page, 'm072_102n3', 'かいけいか');
    await page.keyboard.press('Tab');
    assert.equal(await value(page, 'm072_102n3'), 'ｶｲｹｲｶ');
    await replaceText(page, 'm072_103n2', '長すぎる内線名称');
    await page.click('#save2');
    await page.waitForSelector('#problems .problems');
    assert.match(await page.$eval('#problems', (e) => e.textContent), /内線名称が長すぎます: 16バイト（最大10バイト/);
    await replaceText(page, 'm072_103n2', '');
    await shot(page, 'extensions');
    // Even a changed number in the form does not reach the directory.
    await page.$eval('[name="m072_102n1"]', (e) => { e.value = '999'; });
    await submitBy(page, () => page.click('#save1'));
    assert.equal(await value(page, 'm072_102n2'), '会計課');
    assert.equal(await value(page, 'm072_102n3'), 'ｶｲｹｲｶ');
    if (useTool) assert.equal(await page.$eval('#p102 td.mono', (e) => e.textContent), '202');
  });

  it('keeps a usable layout in a narrow window', async () => {
    await page.setViewport({ width: 480, height: 820 });
    await open(page, server.url + '16tansyuku_01m.html?3');
    const fits = await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth + 1);
    assert.equal(fits, true, 'the page itself does not scroll sideways; the table scrolls inside its frame');
    await shot(page, 'speed-dial-narrow');
    await page.setViewport({ width: 1280, height: 900 });
  });

  it('writes the edits into the --save files on end of input', { skip: !useTool }, async () => {
    const { code } = await server.stop();
    assert.equal(code, 0, server.stderr);
    const speedDial = dump(opts.cli, 'speed-dial', savedSpeedDial);
    assert.match(speedDial, /^0101\t03-9999-8888\t新しい名前\tｱﾀﾗｼｲ\t1\t03\t2$/m);
    assert.match(speedDial, /^0102\t0311100102\t取引先102\tﾄﾘﾋｷｻｷ102\t1\t03\t2$/m);
    assert.match(speedDial, /^0103\t0311100100\t/m);
    assert.match(speedDial, /^0104\t0311100104\t再読込\t/m);
    assert.match(speedDial, /^0151\t0311100151\t戻る前\t/m);
    const extensions = dump(opts.cli, 'extension', savedExtensions);
    assert.match(extensions, /^102\t202\t会計課\tｶｲｹｲｶ$/m);
    assert.match(extensions, /^101\t201\t総務\tｿｳﾑ$/m);
  });
});

describe(`call-history viewer in ${BROWSER}`, () => {
  let browser, server, page;
  const records = fixtures.historyRecords();

  before(async () => {
    if (useTool) {
      server = await ToolProcess.start(opts.cli, ['view-history', files.history, '--folder', work]);
    } else {
      server = new FixtureServer(opts.docroot, { history: records.map(fixtures.historyValues), indexFile: 'hoshu_icmhst.html' });
      await server.start();
    }
    browser = await launch(BROWSER);
    page = await browser.browser.newPage();
    await page.setViewport({ width: 1400, height: 900 });
  });

  after(async () => {
    if (browser) await browser.close();
    if (server) await server.stop();
  });

  async function shownRecords() {
    return page.$$eval('#rows tr', (rows) => rows.map((r) => Array.from(r.cells, (c) => c.textContent)));
  }

  it('shows the records of sub-page 1 with the texts for types and answer', async () => {
    await page.goto(server.url);
    await ready(page);
    const titles = await page.$$eval('#head th', (t) => t.map((e) => e.textContent));
    assert.deepEqual(titles.slice(1), ['発信日付', '発信時刻', '呼出終了時刻', '発信者内線番号', '発信者名称',
      '発信者種別', '呼出先名称／内線番号', '応答種別', '折り返し発信者名称／内線番号', '応答者名称／内線番号',
      '応答者種別', '終話時刻', '通話時間', '電話機グループ番号', '理由コード']);
    const rows = await shownRecords();
    assert.equal(rows.length, 50);
    rows.forEach((row, i) => assert.deepEqual(row, [String(i + 1), ...fixtures.historyValues(records[i])]));
    assert.deepEqual(rows[0].slice(5, 12), ['山田', 'REZUZOZ', '301', '応答', '', '401', '一般内線']);
    assert.deepEqual([rows[2][6], rows[2][8], rows[2][11]], ['インターホン', '不応答', '']);
    await shot(page, 'history');
  });

  it('pages to sub-page 2 with records 51 to 60', async () => {
    await page.click('#next');
    await page.waitForFunction(() => document.querySelector('#rows td.num') &&
      document.querySelector('#rows td.num').textContent === '51');
    const rows = await shownRecords();
    assert.equal(rows.length, 10);
    rows.forEach((row, i) => assert.deepEqual(row, [String(51 + i), ...fixtures.historyValues(records[50 + i])]));
    assert.match(page.url(), /hoshu_icmhst\.html\?2$/);
    await page.click('#next');
    await page.waitForSelector('#status .notice');
    assert.equal((await shownRecords()).length, 0);
    assert.match(await page.$eval('#status', (e) => e.textContent), /101～150）に記録はありません/);
  });

  it('reads nothing but the history: no form, no field to change', async () => {
    assert.equal(await page.$$eval('form, input', (e) => e.length), 0);
  });
});
