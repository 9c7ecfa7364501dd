// Measures the speed-dial editor's search seen from the browser, over a full table of 10,000
// entries (a hundred of them ﾔﾏﾀﾞ): from the end of the typing pause to the list shown, and the
// request alone. The search field's own pause (250 ms after the last key) is left out, as are
// the server's designed pauses (100 ms after every tenth block of 1024 bytes sent), worked out
// from the script's size. A measurement, not a test: it asserts nothing.
//
//   node measure_find.js --cli PATH/vornex-cli [--browsers chromium,firefox] [--runs 5]
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { parseArgs } = require('node:util');
const { launch } = require('./lib/browsers');
const { ready } = require('./lib/page_input');
const fixtures = require('./lib/fixtures');
const { ToolProcess } = require('./lib/tool');

const { values: opts } = parseArgs({
  options: {
    cli: { type: 'string' },
    browsers: { type: 'string', default: 'chromium,firefox' },
    runs: { type: 'string', default: '5' },
  },
});
const RUNS = Number(opts.runs);
const QUERIES = ['やまだ', 'ﾄﾘﾋｷ0042', '0312'];

function fullTable() {
  const e = {};
  for (let n = 0; n < 10000; n++) {
    e[n] = n % 100 === 37
      ? [`03-1234-${1000 + n}`, '山田商事', 'ﾔﾏﾀﾞｼｮｳｼﾞ', '1', '01', '0']
      : [`0312${String(n).padStart(6, '0')}`, `取引先${n}`, `ﾄﾘﾋｷ${String(n).padStart(4, '0')}`, '1', '03', '2'];
  }
  return e;
}

function blockPauses(bytes) { return Math.floor(Math.floor(bytes / 1024) / 10) * 100; }
function median(list) { const s = [...list].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; }

async function measure(name, url) {
  const session = await launch(name);
  try {
    const page = await session.browser.newPage();
    await page.goto(url + '16tansyuku_01m.html?1');
    await ready(page);
    for (const query of QUERIES) {
      const shown = [];
      const requests = [];
      let bytes = 0;
      for (let run = 0; run < RUNS; run++) {
        await page.evaluate(() => { window.vornexFindTiming = null; });
        await page.focus('#vx-find');
        await page.$eval('#vx-find', (e) => e.select());
        await page.keyboard.press('Backspace');
        await page.keyboard.type(query);
        await page.waitForFunction((q) => window.vornexFindTiming && window.vornexFindTiming.text === q, {}, query);
        const t = await page.evaluate(() => window.vornexFindTiming);
        bytes = t.bytes;
        shown.push(t.shownMs - blockPauses(t.bytes));
        requests.push(t.requestMs - blockPauses(t.bytes));
      }
      const found = await page.$eval('#vx-find-count', (e) => e.textContent);
      console.log(`${name}\t${query}\t${found}\tscript ${bytes} bytes (designed pauses ${blockPauses(bytes)} ms)` +
        `\tlist shown ${median(shown).toFixed(1)} ms\trequest ${median(requests).toFixed(1)} ms`);
    }
  } finally {
    await session.close();
  }
}

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vornex-measure-find-'));
  const file = path.join(work, 'full.csv');
  fixtures.writeSpeedDialCsv(file, fullTable());
  const tool = await ToolProcess.start(opts.cli, ['edit', '--speed-dial', file]);
  try {
    console.log(`median of ${RUNS} searches, after the field's 250 ms pause, the server's designed pauses taken out`);
    for (const name of opts.browsers.split(',')) await measure(name, tool.url);
  } finally {
    await tool.stop();
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().catch((error) => { console.error(error); process.exit(1); });
