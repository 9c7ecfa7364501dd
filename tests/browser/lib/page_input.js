// What a user does on an editor page, shared by the page tests and the desktop tool's browser.
'use strict';

// Waits until the page's script has filled in the values and marked the body ready.
async function ready(page, timeout = 15000) {
  await page.waitForSelector('body[data-ready="true"]', { timeout });
}

// Replaces the text of the named field as a user does: focus, select all, delete, type.
async function replaceText(page, name, text) {
  const sel = `[name="${name}"]`;
  await page.focus(sel);
  await page.$eval(sel, (e) => e.select());
  await page.keyboard.press('Backspace');
  if (text) await page.keyboard.type(text);
}

module.exports = { ready, replaceText };
