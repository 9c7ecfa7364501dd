// A stand-in for the tool's editor server while developing the pages: it serves the document
// root and answers the value scripts in the generator's format from an in-memory phone book and
// call history; a posted form is stored as submitted (no usage or duplicate checks). The browser
// tests run against `vornex-cli edit` and `vornex-cli view-history`; this server is only used
// when the measuring script is asked for it.
'use strict';
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const sjis = require('./sjis');

const EXTENSION_POSITIONS = [
  ...Array.from({ length: 20 }, (_, i) => 101 + i),
  ...Array.from({ length: 12 }, (_, i) => 301 + i),
  ...Array.from({ length: 4 }, (_, i) => 601 + i),
];

// The scripts each page runs, sent as one answer under one name, as the tool sends them.
const SHARED = ['common/vornex_text.js', 'common/vornex_values.js', 'common/vornex_common.js'];
const BUNDLES = {
  'common/speed_dial_editor.js': [...SHARED, 'common/speed_dial_page.js', 'common/speed_dial_find.js'],
  'common/extension_editor.js': [...SHARED, 'common/extension_page.js'],
  'common/history_viewer.js': [...SHARED, 'common/history_page.js'],
};

function script(paging, values) {
  let text = '<!--\r\n';
  if (paging) {
    text += `var arFormat=["${paging.pieces.join('","')}"];\r\n`;
    text += `var arSeq=[${paging.seq.join(',')},0];\r\n`;
    text += `var arParam=[${paging.param.join(',')}];\r\n\r\n`;
  }
  text += values.length ? `arVals=[ "${values.join('","')}"];\r\n//-->` : 'arVals=[];\r\n//-->';
  return sjis.encode(text);
}

function formPairs(body) {
  const pairs = [];
  for (const part of body.toString('latin1').split('&')) {
    const eq = part.indexOf('=');
    if (eq < 0) continue;
    const bytes = [];
    const v = part.slice(eq + 1);
    for (let i = 0; i < v.length; i++) {
      if (v[i] === '+') bytes.push(0x20);
      else if (v[i] === '%' && /^[0-9a-fA-F]{2}$/.test(v.substr(i + 1, 2))) { bytes.push(parseInt(v.substr(i + 1, 2), 16)); i += 2; }
      else bytes.push(v.charCodeAt(i));
    }
    pairs.push([part.slice(0, eq), sjis.decode(Buffer.from(bytes))]);
  }
  return pairs;
}

class FixtureServer {
  constructor(docRoot, { speedDial = {}, extensions = {}, history = [], indexFile = 'hoshu.html' } = {}) {
    this.docRoot = docRoot;
    this.indexFile = indexFile;
    this.speedDial = speedDial; // number -> [phone, name, reading, usage, group, trunk]
    this.extensions = extensions; // position -> [number, name, reading]
    this.history = history; // record n-1 -> 15 values
    this.posts = [];
  }

  speedDialScript(query) {
    const k = parseInt(query, 10);
    const sub = k >= 1 && k <= 200 ? k - 1 : 0;
    const values = [];
    for (let n = sub * 50; n < sub * 50 + 50; n++) values.push(...(this.speedDial[n] || ['', '', '', '0', '', '0']));
    const paging = k >= 1 && k <= 200 ? { pieces: ['m070_0000', 'n'], seq: [1, 0], param: [sub * 50, sub * 50 + 49, 1, 6] } : null;
    return script(paging, values);
  }

  extensionScript(page) {
    const positions = [EXTENSION_POSITIONS.slice(0, 20), EXTENSION_POSITIONS.slice(20, 32), EXTENSION_POSITIONS.slice(32)][page - 1];
    const values = [];
    for (const p of positions) values.push(...(this.extensions[p] || ['', '', '']));
    return script(null, values);
  }

  historyScript(query) {
    const k = parseInt(query, 10);
    const sub = k >= 1 && k <= 20 ? k - 1 : 0;
    const values = [];
    for (let n = sub * 50; n < sub * 50 + 50; n++) values.push(...(this.history[n] || new Array(15).fill('')));
    const paging = k >= 1 && k <= 20 ? { pieces: ['m073_0000', 'n00'], seq: [1, 0], param: [sub * 50 + 1, sub * 50 + 50, 1, 15] } : null;
    return script(paging, values);
  }

  store(body) {
    const pairs = formPairs(body);
    this.posts.push(pairs);
    for (const [name, value] of pairs) {
      let m = /^m070_(\d{4})n(\d)$/.exec(name);
      if (m) {
        const n = Number(m[1]);
        this.speedDial[n] = this.speedDial[n] || ['', '', '', '0', '', '0'];
        this.speedDial[n][Number(m[2]) - 1] = value;
      }
      m = /^m072_(\d{3})n([23])$/.exec(name);
      if (m) {
        const p = Number(m[1]);
        this.extensions[p] = this.extensions[p] || ['', '', ''];
        this.extensions[p][Number(m[2]) - 1] = value;
      }
    }
  }

  handle(req, res, body) {
    const url = new URL(req.url, 'http://127.0.0.1');
    const name = decodeURIComponent(url.pathname).replace(/^\/+/, '');
    const query = url.search.slice(1);
    if (req.method === 'POST') {
      // As the tool answers a form: See Other back to the page, which the browser then gets.
      this.store(body);
      res.writeHead(303, { Location: url.pathname + url.search, 'Content-Length': 0, 'Cache-Control': 'no-cache' });
      res.end();
      return;
    }
    let bytes = null;
    let m;
    const shownName = name === '' ? this.indexFile : name;
    if (name.includes('.js') && !name.includes('common') && !name.includes('menu')) {
      if (/^16[^_]*_01m\.js$/.test(name)) bytes = this.speedDialScript(query);
      else if ((m = /^23[^_]*_0([123])m\.js$/.test(name) && /_0(\d)/.exec(name))) bytes = this.extensionScript(Number(m[1]));
      else if (/^24[^_]*_01m\.js$/.test(name)) bytes = this.historyScript(query);
    } else if (Object.hasOwn(BUNDLES, name)) {
      const files = BUNDLES[name].map((part) => path.join(this.docRoot, part));
      if (files.every((f) => fs.existsSync(f))) {
        bytes = Buffer.concat(files.flatMap((f) => {
          const part = fs.readFileSync(f);
          return part.length && part[part.length - 1] !== 0x0a ? [part, Buffer.from('\n')] : [part];
        }));
      }
    } else {
      const file = path.join(this.docRoot, shownName);
      if (!name.split('/').includes('..') && fs.existsSync(file) && fs.statSync(file).isFile()) bytes = fs.readFileSync(file);
    }
    if (!bytes) {
      res.writeHead(404, { 'Cache-Control': 'no-cache' });
      res.end();
      return;
    }
    res.writeHead(200, {
      'Content-Type': shownName.endsWith('.html') ? 'text/html'
        : shownName.endsWith('.js') ? 'text/javascript; charset=Shift_JIS' : 'application/octet-stream',
      'Content-Length': bytes.length,
      'Cache-Control': 'no-cache',
    });
    res.end(bytes);
  }

  start(port = 0) {
    this.server = http.createServer((req, res) => {
      const chunks = [];
      req.on('data', (c) => chunks.push(c));
      req.on('end', () => this.handle(req, res, Buffer.concat(chunks)));
    });
    return new Promise((resolve) => this.server.listen(port, '127.0.0.1', () => {
      this.url = `http://127.0.0.1:${this.server.address().port}/`;
      resolve(this.url);
    }));
  }

  stop() {
    return new Promise((resolve) => this.server.close(resolve));
  }
}

module.exports = { FixtureServer, EXTENSION_POSITIONS };
