// Small phone books and a call history for the browser tests, as the tool's own file formats
// (speed-dial and extension CSV record files, call-history CSV) in Shift_JIS.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const sjis = require('./sjis');
const { EXTENSION_POSITIONS } = require('./fixture_server');

function pad4(n) { return String(n).padStart(4, '0'); }

// number -> [phone, name, reading, usage, group, trunk]
function speedDialEntries() {
  const e = {
    0: ['0312345678', '本社 代表', 'ﾎﾝｼｬ ﾀﾞｲﾋｮｳ', '1', '01', '0'],
    1: ['0612340000', '大阪営業所', 'ｵｵｻｶｴｲｷﾞｮｳｼｮ', '1', '02', '1'],
    7: ['0451112222', '横浜倉庫', 'ﾖｺﾊﾏｿｳｺ', '2', '01', '0'],
    12: ['0120000111', 'サポート窓口', 'ｻﾎﾟｰﾄ', '101', '01', '0'],
    9999: ['#9999', '最後の番号', 'ｻｲｺﾞ', '2', '15', '6'],
  };
  for (let n = 100; n <= 149; n++) e[n] = [`0311100${String(n).padStart(3, '0')}`, `取引先${n}`, `ﾄﾘﾋｷｻｷ${n}`, '1', '03', '2'];
  return e;
}

// position -> [extension number, name, reading]
function extensionEntries() {
  const e = {};
  for (const p of EXTENSION_POSITIONS) e[p] = [p < 600 ? String(p + 100) : '', '', ''];
  e[101] = ['201', '総務', 'ｿｳﾑ'];
  e[102] = ['202', '経理課', 'ｹｲﾘｶ'];
  e[301] = ['401', '受付', 'ｳｹﾂｹ'];
  e[601] = ['', '', ''];
  return e;
}

// 60 records: sub-page 1 holds 1 to 50, sub-page 2 holds 51 to 60.
function historyRecords() {
  const records = [];
  for (let n = 1; n <= 60; n++) {
    const answered = n % 3 !== 0;
    const minute = String(n % 60).padStart(2, '0');
    records.push({
      item: n, date: '2026/12/14', time: `09:${minute}:00`, ringEnd: `09:${minute}:10`,
      callerExt: String(200 + (n % 7)), callerName: n === 1 ? '山田' : `内線${n}`,
      callerType: n % 3 === 0 ? 0 : n % 3 === 1 ? 1 : 2, called: String(300 + (n % 5)), answered,
      callback: '', answering: answered ? String(400 + (n % 4)) : '', answererType: answered ? 2 : '',
      end: `09:${minute}:50`, talk: answered ? '00:00:40' : '00:00:00', group: n % 4, reason: n % 2 ? '01' : '',
    });
  }
  return records;
}

const TYPE_TEXT = ['インターホン', 'REZUZOZ', '一般内線'];
function typeText(v) { return v === 0 || v === 1 ? TYPE_TEXT[v] : TYPE_TEXT[2]; }

// The fifteen values the viewer shows for a record.
function historyValues(r) {
  return [r.date, r.time, r.ringEnd, r.callerExt, r.callerName, typeText(r.callerType), r.called,
    r.answered ? '応答' : '不応答', r.callback, r.answering, r.answered ? typeText(r.answererType) : '',
    r.end, r.talk, String(r.group).padStart(2, '0'), r.reason];
}

function crlf(lines) { return lines.map((l) => l + '\r\n').join(''); }

function writeSpeedDialCsv(file, entries) {
  const lines = ['短縮番号,電話番号,名前,ヨミガナ,用途,短縮G,外線G'];
  for (let n = 0; n <= 9999; n++) {
    const v = entries[n] || ['', '', '', '0', '01', '0'];
    lines.push([pad4(n), ...v].join(','));
  }
  fs.writeFileSync(file, sjis.encode(crlf(lines)));
}

function writeExtensionCsv(file, entries) {
  const lines = ['収容位置,内線番号,内線名称,ヨミガナ'];
  for (const p of EXTENSION_POSITIONS) lines.push([String(p), ...(entries[p] || ['', '', ''])].join(','));
  fs.writeFileSync(file, sjis.encode(crlf(lines)));
}

function writeHistoryCsv(file, records) {
  const lines = ['項番,発信日付,発信時刻,呼出終了時刻,発信者内線番号,発信者名称,発信者種別,呼出先名称／内線番号,応答種別,' +
    '折り返し発信者名称／内線番号,応答者名称／内線番号,応答者種別,終話時刻,通話時間,電話機グループ番号,理由コード'];
  for (const r of records) {
    lines.push([r.item, r.date, r.time, r.ringEnd, r.callerExt, r.callerName, r.callerType, r.called, r.answered ? 1 : 0,
      r.callback, r.answering, r.answererType, r.end, r.talk, r.group ? String(r.group).padStart(2, '0') : '', r.reason].join(','));
  }
  fs.writeFileSync(file, sjis.encode(crlf(lines)));
}

function writeAll(dir) {
  const files = {
    speedDial: path.join(dir, 'speed_dial.csv'),
    extensions: path.join(dir, 'extensions.csv'),
    history: path.join(dir, 'history.csv'),
  };
  writeSpeedDialCsv(files.speedDial, speedDialEntries());
  writeExtensionCsv(files.extensions, extensionEntries());
  writeHistoryCsv(files.history, historyRecords());
  return files;
}

module.exports = {
  speedDialEntries, extensionEntries, historyRecords, historyValues, writeAll, pad4, writeSpeedDialCsv,
  writeExtensionCsv,
};
