// Shared code of the editor pages, second of three: the loading of the generated value
// scripts (read as data, never run), the field names they describe and small page helpers.
(function (global) {
  'use strict';
  var V = global.Vornex;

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

  // From the request to the last byte of the answer, as the browser's network side saw it
  // (Resource Timing); null when the browser keeps no entry for it.
  function arrivalMs(url) {
    if (!performance.getEntriesByName) return null;
    var entries = performance.getEntriesByName(new URL(url, location.href).href, 'resource');
    var e = entries[entries.length - 1];
    return e && e.responseEnd > 0 ? e.responseEnd - e.startTime : null;
  }

  // Fetches and parses one value script. The result also says how long the request took until
  // the page could read the answer (requestMs), how much of that the answer took to arrive
  // (arrivedMs; the rest is the page waiting for the browser to run it) and how long the page
  // spent reading it.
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
      script.arrivedMs = arrivalMs(url);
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
})(window);
