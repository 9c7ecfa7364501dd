// Shared code of the editor pages: what Shift_JIS (CP932) can hold and how many bytes a text takes
// there, the clean-up of phone numbers and readings as the user types them, the loading of the
// generated value scripts (read as data, never run), the field names they describe, and the
// behaviour every editing table shares (changed marks, keyboard moves, checks before sending,
// the question before unsent changes are left behind).
(function (global) {
  'use strict';
  var V = {};

  // ---- Shift_JIS (CP932) ------------------------------------------------------------------
  var doubleByteChars = null;

  // Every character a Shift_JIS page can send as two bytes, found by decoding each lead and
  // trail byte pair with the browser's own decoder (the same tables its form encoder uses).
  function doubleByteSet() {
    if (doubleByteChars) return doubleByteChars;
    var bytes = [];
    var lead, trail;
    for (lead = 0x81; lead <= 0xfc; lead++) {
      if (lead > 0x9f && lead < 0xe0) continue;
      for (trail = 0x40; trail <= 0xfc; trail++) {
        if (trail === 0x7f) continue;
        bytes.push(lead, trail, 0x0a);
      }
    }
    var text = new TextDecoder('shift_jis').decode(new Uint8Array(bytes));
    doubleByteChars = new Set();
    text.split('\n').forEach(function (c) {
      if (c.length === 1 && c !== '\ufffd') doubleByteChars.add(c);
    });
    return doubleByteChars;
  }

  // Bytes of one character in Shift_JIS as the browser sends it: 1, 2, or 0 when the browser
  // would have to send it as "&#NNNNN;" text.
  V.charBytes = function (ch) {
    var cp = ch.codePointAt(0);
    if (cp < 0x80) return 1;
    if (cp >= 0xff61 && cp <= 0xff9f) return 1; // half-width katakana
    if (cp === 0xa5 || cp === 0x203e) return 1; // yen sign and overline travel as 0x5C, 0x7E
    if (cp === 0x2212) return 2; // minus sign travels as the full-width hyphen-minus
    return doubleByteSet().has(ch) ? 2 : 0;
  };

  V.byteLength = function (text) {
    var n = 0;
    for (var ch of text) n += V.charBytes(ch) || 2;
    return n;
  };

  V.codeName = function (ch) {
    return 'U+' + ch.codePointAt(0).toString(16).toUpperCase().padStart(4, '0');
  };

  // The first character that cannot be sent, described for the user, or ''.
  V.unsendable = function (text) {
    for (var ch of text) {
      var cp = ch.codePointAt(0);
      if (cp < 0x20 || cp === 0x7f)
        return '制御文字 (' + V.codeName(ch) + ') は入力できません。';
      if (!V.charBytes(ch))
        return '「' + ch + '」(' + V.codeName(ch) +
               ') はシフトJISにない文字のため登録できません。別の文字に置き換えてください。';
    }
    return '';
  };

  // ---- Clean-up while typing ------------------------------------------------------------------
  var FULL_KANA = 'アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲン' +
                  'ァィゥェォッャュョーヮヰヱヵヶ。「」、・';
  var HALF_KANA = 'ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜｦﾝ' +
                  'ｧｨｩｪｫｯｬｭｮｰﾜｲｴｶｹ｡｢｣､･';

  function fullWidthAsciiToHalf(text) {
    return text.replace(/[\uff01-\uff5e]/g, function (c) {
      return String.fromCharCode(c.charCodeAt(0) - 0xfee0);
    }).replace(/\u3000/g, ' ');
  }

  // Readings are single-byte: full-width katakana and hiragana become half-width katakana,
  // full-width letters and digits become ASCII.
  V.toHalfWidthReading = function (text) {
    var out = '';
    text = fullWidthAsciiToHalf(text).normalize('NFD');
    for (var ch of text) {
      var cp = ch.codePointAt(0);
      if (cp >= 0x3041 && cp <= 0x3096) ch = String.fromCharCode(cp + 0x60); // hiragana
      if (cp === 0x309d || cp === 0x309e) ch = String.fromCharCode(cp + 0x60);
      var i = FULL_KANA.indexOf(ch);
      if (i >= 0) out += HALF_KANA[i];
      else if (cp === 0x3099 || cp === 0x309b) out += 'ﾞ';
      else if (cp === 0x309a || cp === 0x309c) out += 'ﾟ';
      else out += ch;
    }
    return out.normalize('NFC');
  };

  // Phone numbers: full-width digits and signs become ASCII, p and m capitals, outer blanks go.
  V.normalisePhone = function (text) {
    return fullWidthAsciiToHalf(text).replace(/[pm]/g, function (c) {
      return c.toUpperCase();
    }).replace(/[\u2010-\u2015\u2212\u30fc]/g, '-').trim();
  };

  // ---- Field rules (the same rules the tool applies when it stores a submitted form) ---------
  var NAME_FORBIDDEN = /[,"\\<>\u00a5]/u;

  V.checkName = function (label, text, limit) {
    var bad = V.unsendable(text);
    if (bad) return label + ': ' + bad;
    var m = NAME_FORBIDDEN.exec(text);
    if (m) return label + 'に「' + m[0] + '」は使えません（, " \\ < > は空白として登録されてしまいます）。';
    var n = V.byteLength(text);
    if (n > limit)
      return label + 'が長すぎます: ' + n + 'バイト（最大' + limit + 'バイト。全角1文字は2バイト、半角1文字は1バイト）。';
    return '';
  };

  V.checkReading = function (label, text, limit) {
    var bad = V.unsendable(text);
    if (bad) return label + ': ' + bad;
    for (var ch of text) {
      if (V.charBytes(ch) !== 1 || ch === '\u00a5' || ch === '\u203e')
        return label + 'は半角カナと半角英数字で入力してください（「' + ch + '」は使えません）。';
    }
    var m = /[,"\\<>]/.exec(text);
    if (m) return label + 'に「' + m[0] + '」は使えません。';
    if (text.length > limit) return label + 'が長すぎます: ' + text.length + '文字（最大' + limit + '文字）。';
    return '';
  };

  V.checkPhone = function (text) {
    var m = /[^0-9*#PM\-]/u.exec(text);
    if (m) return '電話番号に使える文字は 0～9 と * # P - M だけです（「' + m[0] + '」は使えません）。';
    if (text.length > 24) return '電話番号は24文字までです（いま' + text.length + '文字）。';
    return '';
  };

  // Usage as the tool reads it: three characters give their decimal value, one character its
  // digit, anything else 0.
  V.usageValue = function (text) {
    if (/^\d$/.test(text)) return Number(text);
    if (/^\d{3}$/.test(text)) return Number(text);
    return 0;
  };
  V.usageAllowed = function (u) {
    return u === 1 || u === 2 || (u >= 101 && u <= 120);
  };

  // ---- Generated value scripts ------------------------------------------------------------------
  // The scripts define arrays of strings and numbers; they are parsed here as data.
  function parseString(text, i, quote) {
    var out = '';
    for (i++; i < text.length; i++) {
      var c = text[i];
      if (c === quote) return [out, i + 1];
      if (c !== '\\') { out += c; continue; }
      c = text[++i];
      var hex;
      switch (c) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'v': out += '\v'; break;
        case '0': out += '\0'; break;
        case 'x': hex = text.substr(i + 1, 2); out += String.fromCharCode(parseInt(hex, 16)); i += 2; break;
        case 'u':
          if (text[i + 1] === '{') {
            var end = text.indexOf('}', i);
            out += String.fromCodePoint(parseInt(text.slice(i + 2, end), 16));
            i = end;
          } else {
            out += String.fromCharCode(parseInt(text.substr(i + 1, 4), 16));
            i += 4;
          }
          break;
        case '\r': if (text[i + 1] === '\n') i++; break;
        case '\n': break;
        default: out += c;
      }
    }
    throw new Error('unterminated string');
  }

  function parseArray(text, name) {
    var re = new RegExp('(?:^|[^\\w$])' + name + '\\s*=\\s*\\[', 'm');
    var m = re.exec(text);
    if (!m) return null;
    var i = m.index + m[0].length;
    var out = [];
    for (;;) {
      while (/\s/.test(text[i] || '')) i++;
      var c = text[i];
      if (c === undefined) throw new Error(name + ' is not closed');
      if (c === ']') return out;
      if (c === '"' || c === "'") {
        var r = parseString(text, i, c);
        out.push(r[0]);
        i = r[1];
      } else {
        var num = /^-?\d+/.exec(text.slice(i, i + 20));
        if (!num) throw new Error(name + ': unexpected ' + c);
        out.push(Number(num[0]));
        i += num[0].length;
      }
      while (/\s/.test(text[i] || '')) i++;
      if (text[i] === ',') i++;
      else if (text[i] !== ']') throw new Error(name + ': unexpected ' + text[i]);
    }
  }

  V.parseValueScript = function (text) {
    return {
      arVals: parseArray(text, 'arVals') || [],
      arFormat: parseArray(text, 'arFormat'),
      arSeq: parseArray(text, 'arSeq'),
      arParam: parseArray(text, 'arParam')
    };
  };

  // Fetches and parses one value script. The result also says how long the request took and
  // how long the page spent reading it.
  V.loadValueScript = function (url) {
    var t0 = performance.now();
    return fetch(url, { cache: 'no-store' }).then(function (response) {
      if (!response.ok) throw new Error('HTTP ' + response.status);
      return response.arrayBuffer();
    }).then(function (buffer) {
      var t1 = performance.now();
      var text = new TextDecoder('shift_jis').decode(buffer);
      var script = V.parseValueScript(text);
      script.bytes = buffer.byteLength;
      script.requestMs = t1 - t0;
      script.parseMs = performance.now() - t1;
      return script;
    });
  };

  // One piece of arFormat per placeholder; a zero-padded placeholder left its width in zeros
  // at the end of its piece.
  V.formatName = function (pieces, vars) {
    return pieces.map(function (piece, i) {
      var zeros = /0*$/.exec(piece)[0].length;
      var digits = String(vars[i]);
      if (zeros && digits.length <= zeros)
        return piece.slice(0, piece.length - zeros) + digits.padStart(zeros, '0');
      return piece.slice(0, piece.length - zeros) + digits;
    }).join('');
  };

  // The names of a sub-page in the order of its values: arSeq names the innermost variable
  // first; arParam holds the (from, to) pair of each variable.
  V.fieldNames = function (arFormat, arSeq, arParam) {
    var nVars = arFormat.length;
    var out = [];
    var vars = new Array(nVars).fill(0);
    (function loop(level) {
      if (level < 0) {
        out.push({ name: V.formatName(arFormat, vars), vars: vars.slice() });
        return;
      }
      var v = arSeq[level];
      for (var x = arParam[2 * v]; x <= arParam[2 * v + 1]; x++) {
        vars[v] = x;
        loop(level - 1);
      }
    })(nVars - 1);
    return out;
  };

  // ---- Small page helpers -------------------------------------------------------------------
  V.el = function (tag, attrs, children) {
    var e = document.createElement(tag);
    Object.keys(attrs || {}).forEach(function (k) {
      if (k === 'text') e.textContent = attrs[k];
      else if (k === 'className') e.className = attrs[k];
      else e.setAttribute(k, attrs[k]);
    });
    (children || []).forEach(function (c) { e.appendChild(c); });
    return e;
  };

  V.showNotice = function (box, text, kind) {
    box.textContent = '';
    if (!text) return;
    box.appendChild(V.el('div', { className: 'notice' + (kind ? ' ' + kind : ''), text: text }));
  };

  V.queryNumber = function () {
    var m = /^\?(\d+)/.exec(location.search);
    return m ? Number(m[1]) : 0;
  };

  // ---- The editing table ------------------------------------------------------------------
  // options: form, submitButtons, problemsBox, statusBox, infoBox, storageKey,
  //          rows() -> [{tr, number, label, inputs: [input...]}],
  //          checkRow(row) -> [{input, message}], describe(input) -> text for the info line,
  //          normalise(input), beforeSubmit(), afterRowChange(row)
  V.Editor = function (options) {
    var self = this;
    this.options = options;
    this.submitting = false;
    this.showAllProblems = false;
    var form = options.form;

    form.addEventListener('input', function (ev) { self.fieldEdited(ev.target); });
    form.addEventListener('change', function (ev) {
      if (options.normalise) options.normalise(ev.target);
      self.fieldEdited(ev.target);
      self.refreshProblems();
    });
    form.addEventListener('focusin', function (ev) { self.describe(ev.target); });
    form.addEventListener('keydown', function (ev) { self.keyDown(ev); });
    form.addEventListener('submit', function (ev) {
      if (!self.trySubmit()) ev.preventDefault();
    });
    window.addEventListener('beforeunload', function (ev) {
      if (!self.submitting && self.isDirty()) {
        ev.preventDefault();
        ev.returnValue = '';
      }
    });
    document.addEventListener('keydown', function (ev) {
      if ((ev.ctrlKey || ev.metaKey) && (ev.key === 's' || ev.key === 'S')) {
        ev.preventDefault();
        if (self.trySubmit()) form.submit();
      }
    });
  };

  V.Editor.prototype.rowOf = function (input) {
    var rows = this.options.rows();
    for (var i = 0; i < rows.length; i++)
      if (rows[i].inputs.indexOf(input) >= 0) return rows[i];
    return null;
  };

  V.Editor.prototype.setValues = function (row, values) {
    row.inputs.forEach(function (input, i) {
      input.value = values[i] === undefined ? '' : values[i];
      input.dataset.orig = input.value;
      input.classList.remove('changed', 'bad');
      input.removeAttribute('aria-invalid');
      input.title = '';
    });
    row.tr.classList.remove('changed', 'bad');
    if (this.options.afterRowChange) this.options.afterRowChange(row);
  };

  V.Editor.prototype.fieldEdited = function (input) {
    if (!input || input.dataset.orig === undefined) return;
    input.classList.toggle('changed', input.value !== input.dataset.orig);
    var row = this.rowOf(input);
    if (!row) return;
    row.tr.classList.toggle('changed', row.inputs.some(function (i) { return i.value !== i.dataset.orig; }));
    if (this.options.afterRowChange) this.options.afterRowChange(row, input);
    if (row.tr.classList.contains('bad') || this.showAllProblems) this.refreshProblems();
    this.describe(input);
  };

  V.Editor.prototype.describe = function (input) {
    var box = this.options.infoBox;
    if (!box || !this.options.describe || !input.dataset || input.dataset.orig === undefined) return;
    box.textContent = this.options.describe(input);
    box.classList.toggle('bad', !!input.title && input.classList.contains('bad'));
    if (input.classList.contains('bad') && input.title) box.textContent += ' - ' + input.title;
  };

  V.Editor.prototype.isDirty = function () {
    return this.options.rows().some(function (row) {
      return row.inputs.some(function (i) { return i.value !== i.dataset.orig; });
    });
  };

  V.Editor.prototype.changedRows = function () {
    return this.options.rows().filter(function (row) {
      return row.inputs.some(function (i) { return i.value !== i.dataset.orig; });
    });
  };

  // Checks every row, marks the fields, and lists what must be mended. Returns the problems.
  V.Editor.prototype.refreshProblems = function () {
    var self = this;
    var problems = [];
    this.options.rows().forEach(function (row) {
      var found = self.options.checkRow(row);
      row.inputs.forEach(function (input) {
        var mine = found.filter(function (p) { return p.input === input; });
        input.classList.toggle('bad', mine.length > 0);
        if (mine.length) input.setAttribute('aria-invalid', 'true');
        else input.removeAttribute('aria-invalid');
        input.title = mine.map(function (p) { return p.message; }).join('\n');
      });
      row.tr.classList.toggle('bad', found.length > 0);
      found.forEach(function (p) { problems.push({ row: row, input: p.input, message: p.message }); });
    });
    // The list of problems appears once the user tried to send (or the tool sent a page back
    // with one); before that the marks on the fields say it, so nothing moves under the mouse.
    var box = this.options.problemsBox;
    box.textContent = '';
    if (problems.length && this.showAllProblems) {
      var list = V.el('ul');
      problems.slice(0, 12).forEach(function (p) {
        var link = V.el('a', { href: '#', text: p.row.label });
        link.addEventListener('click', function (ev) {
          ev.preventDefault();
          p.input.focus();
          p.input.select();
        });
        list.appendChild(V.el('li', {}, [link, document.createTextNode(': ' + p.message)]));
      });
      if (problems.length > 12)
        list.appendChild(V.el('li', { text: 'ほか ' + (problems.length - 12) + ' 件' }));
      box.appendChild(V.el('div', { className: 'problems', role: 'alert' }, [
        V.el('strong', { text: '登録する前に直してください' }), list]));
    }
    return problems;
  };

  // Runs the checks; true when the form may go to the tool.
  V.Editor.prototype.trySubmit = function () {
    var self = this;
    if (this.submitting) return false;
    this.options.rows().forEach(function (row) {
      row.inputs.forEach(function (input) {
        if (self.options.normalise) self.options.normalise(input);
        self.fieldEdited(input);
      });
    });
    this.showAllProblems = true;
    var problems = this.refreshProblems();
    if (problems.length) {
      problems[0].input.focus();
      return false;
    }
    if (this.options.beforeSubmit) this.options.beforeSubmit();
    var sent = {};
    this.changedRows().forEach(function (row) {
      sent[row.number] = row.inputs.map(function (i) { return i.value; });
    });
    try {
      sessionStorage.setItem(this.options.storageKey, JSON.stringify({
        at: Date.now(), sent: sent, focus: document.activeElement && document.activeElement.name || ''
      }));
    } catch (e) { /* private windows may refuse storage; the page works without the notice */ }
    this.submitting = true;
    this.options.submitButtons.forEach(function (b) { b.disabled = true; });
    V.showNotice(this.options.statusBox, '登録しています… ツールの確認が終わるまでお待ちください。', 'warn');
    return true;
  };

  // After the tool's answer: what was sent, compared with what the tool now shows.
  V.Editor.prototype.takeSubmission = function () {
    var raw = null;
    try {
      raw = sessionStorage.getItem(this.options.storageKey);
      sessionStorage.removeItem(this.options.storageKey);
    } catch (e) { return null; }
    if (!raw) return null;
    var sub = JSON.parse(raw);
    if (Date.now() - sub.at > 10 * 60 * 1000) return null;
    return sub;
  };

  // Enter never sends the form: it moves to the same column of the next row (Shift+Enter: the
  // row above), as do the arrow keys up and down.
  V.Editor.prototype.keyDown = function (ev) {
    var input = ev.target;
    if (input.tagName !== 'INPUT') return;
    var step = 0;
    if (ev.key === 'Enter') {
      ev.preventDefault();
      if (this.options.normalise) this.options.normalise(input);
      step = ev.shiftKey ? -1 : 1;
    } else if (ev.key === 'ArrowDown' && !ev.altKey) {
      step = 1;
    } else if (ev.key === 'ArrowUp' && !ev.altKey) {
      step = -1;
    }
    if (!step) return;
    var rows = this.options.rows();
    var row = this.rowOf(input);
    if (!row) return;
    var col = row.inputs.indexOf(input);
    var r = rows.indexOf(row) + step;
    while (r >= 0 && r < rows.length) {
      var target = rows[r].inputs[col];
      if (target && target.type !== 'hidden') {
        ev.preventDefault();
        target.focus();
        target.select();
        return;
      }
      r += step;
    }
  };

  global.Vornex = V;
})(window);
