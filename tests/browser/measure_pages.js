// Measures what the speed-dial editor costs, seen from the browser: opening a sub-page, paging to
// the next, and submitting one (from the click on 登録, the page's own checks included, through
// the 303 and the page fetched again, to the 50 rows drawn with the stored values). The tool's
// server makes no designed pause (it once paused 100 ms after every tenth block of 1024 bytes, a
// second before reading a form and about 2.2 s after answering it); the column says so beside
// the page's own time. A measurement, not a test: it asserts nothing, it prints each median
// beside its goal.
//
//   node measure_pages.js --cli PATH/vornex-cli [--browsers chromium,firefox] [--runs 5]
//   node measure_pages.js --stand-in      (pages from the stand-in server, no designed pauses)
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { parseArgs } = require('node:util');
const { launch } = require('./lib/browsers');
const fixtures = require('./lib/fixtures');
const { FixtureServer } = require('./lib/fixture_server');
const { ToolProcess, hasEditor } = require('./lib/tool');

const { values: opts } = parseArgs({
  options: {
    cli: { type: 'string' },
    browsers: { type: 'string', default: 'chromium,firefox' },
    runs: { type: 'string', default: '5' },
    'stand-in': { type: 'boolean', default: false },
  },
});
const RUNS = Number(opts.runs);
const useTool = !opts['stand-in'] && opts.cli && hasEditor(opts.cli);

// Pauses the server makes by design while answering: none, for the tool and the stand-in alike.
function designedPauses() {
  return 0;
}
// The goals of each step, in ms.
const GOALS = { open: 150, next: 50, submit: 150 };

function median(list) {
  const s = [...list].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

// Runs a step and waits until the page has drawn its values; the times themselves are taken
// inside the page (window.vornexTiming), so the driver's own delays do not count.
async function step(page, action, sizes) {
  sizes.length = 0;
  await action();
  await page.waitForFunction(() => document.body.dataset.ready === 'true' && window.vornexTiming &&
    !document.querySelector('form.loading'));
}

async function measure(browserName, url) {
  const { browser, close } = await launch(browserName);
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 900 });
  page.on('dialog', (d) => d.accept());
  const sizes = [];
  page.on('response', async (r) => {
    const length = Number(r.headers()['content-length'] || 0);
    sizes.push({ url: r.url(), method: r.request().method(), bytes: length });
  });
  const rows = { open: [], next: [], submit: [] };
  try {
    for (let run = 0; run < RUNS; run++) {
      const sub = 3 + run;
      // Opening a sub-page: the page, its scripts and the value script.
      let ms;
      await step(page, async () => {
        await page.goto('about:blank');
        await page.evaluate(() => { delete window.vornexTiming; });
        await page.goto(`${url}16tansyuku_01m.html?${sub}`);
      }, sizes);
      let inPage = await page.evaluate(() => window.vornexTiming);
      ms = inPage.doneAt;
      rows.open.push({ ms, pauses: designedPauses(), inPage, bytes: sizes.reduce((a, s) => a + s.bytes, 0) });

      // Paging to the next: only the value script travels.
      const first = await page.$eval('#rows td.num', (e) => e.textContent);
      await step(page, async () => {
        await page.evaluate(() => { delete window.vornexTiming; });
        await page.click('#next');
        await page.waitForFunction((f) => document.querySelector('#rows td.num').textContent !== f, {}, first);
      }, sizes);
      inPage = await page.evaluate(() => window.vornexTiming);
      ms = inPage.totalMs;
      rows.next.push({ ms, pauses: designedPauses(), inPage, bytes: sizes.reduce((a, s) => a + s.bytes, 0) });

      // Submitting: one name changed, every field of the sub-page posted, the answer drawn.
      await page.$eval('#rows tr', (tr, run) => {
        const values = ['0300000' + String(run).padStart(3, '0'), `計測${run}`, 'ｹｲｿｸ', '1', '01', '0'];
        tr.querySelectorAll('input').forEach((e, i) => {
          e.value = values[i];
          e.dispatchEvent(new Event('input', { bubbles: true }));
        });
      }, run);
      // The click's moment is kept in the tab's session storage: the answer is another document.
      await page.$eval('#save1', (b) => b.addEventListener('click', () => {
        sessionStorage.setItem('vornexClickAt', String(performance.timeOrigin + performance.now()));
      }, { capture: true, once: true }));
      await step(page, async () => {
        await page.evaluate(() => { delete window.vornexTiming; });
        await Promise.all([page.waitForNavigation(), page.click('#save1')]);
      }, sizes);
      inPage = await page.evaluate(() => window.vornexTiming);
      ms = await page.evaluate(() => performance.timeOrigin + window.vornexTiming.doneAt -
        Number(sessionStorage.getItem('vornexClickAt')));
      rows.submit.push({ ms, inPage, bytes: sizes.reduce((a, s) => a + s.bytes, 0), pauses: designedPauses() });
    }
  } finally {
    await close();
  }
  return rows;
}

function report(browserName, rows) {
  console.log(`\n${browserName} (median of ${RUNS} runs; times in ms, measured in the page: open from the start of the`);
  console.log('navigation, next and submit from the click, each until the 50 rows are drawn)');
  console.log('(the value script\'s request lasts until the page can read it: its answer arrived (Resource Timing, from');
  console.log('the request to the last byte), then it waited for the browser to run the page\'s code; medians each)');
  console.log('step                 measured  designed-pauses  page-own  (value script request = arrived + waited / read / draw)  bytes  goal');
  for (const [step, list] of Object.entries(rows)) {
    const ms = median(list.map((r) => r.ms));
    const pauses = median(list.map((r) => r.pauses));
    const own = median(list.map((r) => r.ms - r.pauses));
    const req = median(list.map((r) => r.inPage.requestMs));
    const arrived = median(list.map((r) => r.inPage.arrivedMs ?? NaN));
    const waited = median(list.map((r) => r.inPage.requestMs - (r.inPage.arrivedMs ?? NaN)));
    const parse = median(list.map((r) => r.inPage.parseMs));
    const render = median(list.map((r) => r.inPage.renderMs));
    const bytes = median(list.map((r) => r.bytes));
    console.log(`${step.padEnd(20)} ${ms.toFixed(0).padStart(8)}  ${String(pauses).padStart(15)}  ${own.toFixed(0).padStart(8)}` +
      `  (${req.toFixed(1)} = ${arrived.toFixed(1)} + ${waited.toFixed(1)} / ${parse.toFixed(1)} / ${render.toFixed(1)})` +
      `${' '.repeat(8)}${bytes}` +
      `  <=${GOALS[step]} ${ms <= GOALS[step] ? 'reached' : 'MISSED'}`);
  }
}

(async () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vornex-measure-'));
  const files = fixtures.writeAll(work);
  let server;
  if (useTool) {
    server = await ToolProcess.start(opts.cli, ['edit', '--speed-dial', files.speedDial, '--extension-file', files.extensions]);
  } else {
    server = new FixtureServer(path.join(__dirname, '..', '..', 'HTMLFiles'), { speedDial: fixtures.speedDialEntries() });
    await server.start();
  }
  console.log(`server: ${useTool ? 'vornex-cli edit' : 'stand-in (no designed pauses)'} at ${server.url}`);
  try {
    for (const b of opts.browsers.split(',')) report(b, await measure(b, server.url));
  } finally {
    await server.stop();
    fs.rmSync(work, { recursive: true, force: true });
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
