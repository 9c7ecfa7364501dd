// The call-history report page in a real browser (Debian's Chromium or Firefox ESR, headless)
// against `vornex-cli view-history --no-browser` with an archive of a month's calls: the charts
// the tool draws as SVG carry the right counts, the missed calls are listed as text, and the page
// is photographed wide and narrow.
//
//   node call_report.test.js --browser chromium|firefox --cli PATH/vornex-cli --screenshots DIR
'use strict';
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { parseArgs } = require('node:util');
const { launch, driverMissing } = require('../lib/browsers');
const { ToolProcess } = require('../lib/tool');

const { values: opts } = parseArgs({
  options: {
    browser: { type: 'string', default: 'chromium' },
    cli: { type: 'string' },
    screenshots: { type: 'string' },
  },
});
const BROWSER = opts.browser;
if (driverMissing()) {
  console.error(driverMissing());
  process.exit(1);
}
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vornex-report-'));
const WEEKDAYS = ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun'];
const pad = (n) => String(n).padStart(2, '0');

// November 2026, every day a different number of calls; a call is missed every fourth time.
// What each chart must show is counted here, beside the file.
function monthOfCalls() {
  const lines = ['202612010900,HIST', 'No,Date'];
  const expected = { days: {}, cells: {}, called: {}, missed: [], calls: 0 };
  let item = 0;
  for (let day = 1; day <= 30; day++) {
    const date = `2026/11/${pad(day)}`;
    const weekday = WEEKDAYS[(new Date(Date.UTC(2026, 10, day)).getUTCDay() + 6) % 7];
    const count = (day * 7) % 13 + (day % 7 === 0 ? 0 : 2);
    expected.days[`2026-11-${pad(day)}`] = { calls: 0, missed: 0 };
    for (let i = 0; i < count; i++) {
      const hour = 8 + (i * 5 + day) % 10;
      const minute = (i * 7 + day) % 60;
      const answered = (i + day) % 4 !== 0;
      const called = `30${i % 5}`;
      const name = day === 12 && i === 0 ? 'A<b>&c' : `Name${i}`;
      const time = `${pad(hour)}:${pad(minute)}:00`;
      const ringEnd = `${pad(hour)}:${pad(minute)}:${pad(5 + i)}`;
      item = item % 1000 + 1;
      lines.push([item, date, time, ringEnd, `20${i % 9}`, name, 1, called, answered ? 1 : 0, '',
        answered ? called : '', answered ? 2 : '', ringEnd, answered ? '00:01:30' : '00:00:00', pad(i % 3 + 1), ''].join(','));
      const d = expected.days[`2026-11-${pad(day)}`];
      d.calls++;
      if (!answered) {
        d.missed++;
        expected.missed.push(name);
      }
      const cell = `${weekday} ${pad(hour)}`;
      expected.cells[cell] = (expected.cells[cell] || 0) + 1;
      expected.called[called] = (expected.called[called] || 0) + 1;
      expected.calls++;
    }
  }
  return { text: lines.join('\r\n') + '\r\n', expected };
}

const month = monthOfCalls();
const file = path.join(work, 'november.csv');
fs.writeFileSync(file, month.text, 'latin1');

async function shoot(page, name) {
  if (!opts.screenshots) return;
  fs.mkdirSync(opts.screenshots, { recursive: true });
  await page.screenshot({ path: path.join(opts.screenshots, `${name}-${BROWSER}.png`), fullPage: true });
}

describe(`the call-history report in ${BROWSER}`, () => {
  let browser, tool, page;

  before(async () => {
    const added = execFileSync(opts.cli, ['history-archive', 'add', '--folder', work, file], { encoding: 'utf8' });
    assert.match(added, new RegExp(`\\t${month.expected.calls} new\\n$`));
    tool = await ToolProcess.start(opts.cli, ['view-history', file, '--folder', work]);
    browser = await launch(BROWSER);
    page = await browser.browser.newPage();
    await page.setViewport({ width: 1280, height: 900 });
  });

  after(async () => {
    if (browser) await browser.close();
    if (tool) await tool.stop();
    fs.rmSync(work, { recursive: true, force: true });
  });

  it('draws the calls of every day, answered and missed stacked', async () => {
    await page.goto(tool.url + 'hoshu_icmhst_report.html?from=2026-11-01&to=2026-11-30');
    await page.waitForSelector('body[data-report-ready="true"]');
    assert.equal(await page.$eval('#vx-status', (e) => e.textContent), '');
    const days = await page.$$eval('#vx-days svg g.vx-day', (gs) => gs.map((g) => ({
      day: g.dataset.day, calls: Number(g.dataset.calls), missed: Number(g.dataset.missed),
      answered: Number(g.dataset.answered), bars: g.querySelectorAll('rect').length,
    })));
    assert.equal(days.length, 30);
    for (const d of days) {
      assert.deepEqual({ calls: d.calls, missed: d.missed }, month.expected.days[d.day], d.day);
      assert.equal(d.answered + d.missed, d.calls);
      assert.equal(d.bars, 2);
    }
    // A drawn bar: the tallest day's stack is the tallest on the screen.
    const heights = await page.$$eval('#vx-days svg g.vx-day', (gs) => gs.map((g) =>
      [...g.querySelectorAll('rect')].reduce((h, r) => h + r.getBoundingClientRect().height, 0)));
    const tallest = days.reduce((best, d, i) => (d.calls > days[best].calls ? i : best), 0);
    assert.equal(Math.max(...heights), heights[tallest]);
    assert.ok(heights[tallest] > 50, `the tallest bar is drawn (${heights[tallest]} px)`);
    const summary = await page.$eval('#vx-summary', (e) => e.textContent);
    assert.match(summary, new RegExp(`着信 ${month.expected.calls} 件`));
  });

  it('draws the hour-by-weekday grid, the busiest called parties and the missed calls', async () => {
    const cells = await page.$$eval('#vx-heat svg rect.vx-cell', (rs) => rs.map((r) =>
      [`${r.dataset.weekday} ${r.dataset.hour}`, Number(r.dataset.calls)]));
    assert.equal(cells.length, 7 * 24);
    for (const [cell, calls] of cells) assert.equal(calls, month.expected.cells[cell] || 0, cell);

    const called = await page.$$eval('#vx-called svg g.vx-bar', (gs) => gs.map((g) => [g.dataset.key, Number(g.dataset.calls)]));
    assert.deepEqual(Object.fromEntries(called), month.expected.called);
    const counts = called.map(([, n]) => n);
    assert.deepEqual(counts, [...counts].sort((a, b) => b - a), 'the most calls first');
    assert.ok(await page.$$eval('#vx-groups svg g.vx-bar', (gs) => gs.length) === 3);

    const names = await page.$$eval('#vx-missed-rows tr', (rows) => rows.map((r) => r.children[3].textContent));
    assert.deepEqual([...names].sort(), [...month.expected.missed].sort());
    assert.ok(names.includes('A<b>&c'), 'a name with markup characters is shown as text');
    await shoot(page, 'call_report');
  });

  it('stays readable at a narrow width and changes its range', async () => {
    await page.setViewport({ width: 420, height: 900 });
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    assert.ok(overflow <= 1, `no sideways scrolling (${overflow} px too wide)`);
    const width = await page.$eval('#vx-days svg', (s) => s.getBoundingClientRect().width);
    assert.ok(width <= 420 && width > 300, `the chart fits the width (${width} px)`);
    await shoot(page, 'call_report_narrow');

    await page.$eval('#vx-from', (e) => { e.value = '2026-11-10'; });
    await page.$eval('#vx-to', (e) => { e.value = '2026-11-12'; });
    await page.click('#vx-report-form button[type=submit]');
    await page.waitForFunction(() => document.body.dataset.reportReady === 'true' &&
      document.querySelectorAll('#vx-days svg g.vx-day').length === 3);
    const days = await page.$$eval('#vx-days svg g.vx-day', (gs) => gs.map((g) => g.dataset.day));
    assert.deepEqual(days, ['2026-11-10', '2026-11-11', '2026-11-12']);
    await page.setViewport({ width: 1280, height: 900 });
  });

  it('is reached from the viewer page', async () => {
    await page.goto(tool.url);
    await Promise.all([page.waitForNavigation(), page.click('#vx-report-link')]);
    await page.waitForSelector('body[data-report-ready="true"]');
    // Without a range the page shows the 31 days up to the last call held.
    assert.equal(await page.$eval('#vx-to', (e) => e.value), '2026-11-30');
    assert.equal(await page.$eval('#vx-from', (e) => e.value), '2026-10-31');
  });
});
