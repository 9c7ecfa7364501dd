// Shift_JIS (CP932) bytes for the test fixtures, built from Node's own decoder.
'use strict';
const decoder = new TextDecoder('shift_jis');
let reverse = null;

function table() {
  if (reverse) return reverse;
  reverse = new Map();
  for (let b = 0xa1; b <= 0xdf; b++) reverse.set(decoder.decode(Uint8Array.of(b)), [b]);
  for (let lead = 0x81; lead <= 0xfc; lead++) {
    if (lead > 0x9f && lead < 0xe0) continue;
    for (let trail = 0x40; trail <= 0xfc; trail++) {
      if (trail === 0x7f) continue;
      const c = decoder.decode(Uint8Array.of(lead, trail));
      if (c.length === 1 && c !== '\ufffd' && !reverse.has(c)) reverse.set(c, [lead, trail]);
    }
  }
  return reverse;
}

function encode(text) {
  const out = [];
  for (const ch of text) {
    const cp = ch.codePointAt(0);
    if (cp < 0x80) { out.push(cp); continue; }
    const bytes = table().get(ch);
    if (!bytes) throw new Error(`not in CP932: ${ch}`);
    out.push(...bytes);
  }
  return Buffer.from(out);
}

function decode(bytes) {
  return decoder.decode(bytes);
}

module.exports = { encode, decode };
