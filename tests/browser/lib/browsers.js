// Starts Debian's Chromium or Firefox ESR headless through puppeteer-core (no browser download).
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const DRIVER = 'puppeteer-core';

// The message when the browser tests' node modules are not installed (a build made without
// ./test.sh); null when they are.
function driverMissing() {
  try {
    require.resolve(DRIVER);
    return null;
  } catch {
    return `the browser tests' node modules are missing: run \`npm ci\` in ${path.resolve(__dirname, '..')}`;
  }
}

function driver() {
  const missing = driverMissing();
  if (missing) throw new Error(missing);
  return require(DRIVER);
}

const EXECUTABLES = {
  chromium: ['/usr/bin/chromium', '/usr/bin/chromium-browser'],
  firefox: ['/usr/bin/firefox-esr', '/usr/bin/firefox'],
};

function executableFor(name) {
  const found = EXECUTABLES[name].find((p) => fs.existsSync(p));
  if (!found) throw new Error(`no ${name} executable found (looked for ${EXECUTABLES[name].join(', ')})`);
  return found;
}

// Returns { browser, close } ; close() also removes the fresh profile folder.
async function launch(name) {
  const puppeteer = driver();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `vornex-${name}-`));
  let browser;
  if (name === 'chromium') {
    browser = await puppeteer.launch({
      executablePath: executableFor(name),
      headless: true,
      userDataDir: profile,
      args: ['--no-sandbox', '--headless', '--disable-gpu', '--disable-background-networking',
        '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-dev-shm-usage',
        '--lang=ja-JP', `--user-data-dir=${profile}`],
    });
  } else {
    browser = await puppeteer.launch({
      browser: 'firefox',
      executablePath: executableFor(name),
      headless: true,
      userDataDir: profile,
      extraPrefsFirefox: {
        'intl.accept_languages': 'ja',
        'browser.shell.checkDefaultBrowser': false,
        'app.update.enabled': false,
        'datareporting.policy.dataSubmissionEnabled': false,
      },
    });
  }
  return {
    browser,
    async close() {
      try { await browser.close(); } finally { fs.rmSync(profile, { recursive: true, force: true }); }
    },
  };
}

module.exports = { launch, driverMissing };
