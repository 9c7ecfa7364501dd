// Shared code of the editor pages, first of three (vornex_text.js, vornex_values.js,
// vornex_common.js, loaded in that order): what Shift_JIS (CP932) can hold and how many bytes a text
// takes there, the clean-up of phone numbers and readings as the user types them, and the
// field rules.
(function (global) {
  'use strict';
  var V = {};

  // ---- Shift_JIS (CP932) ------------------------------------------------------------------
  var doubleByteTable = null;

  // Every character a Shift_JIS page can send as two bytes, found by decoding each lead and
  // trail byte pair with the browser's own decoder (the same tables its form encoder uses). The
  // answer is kept as one flag per UTF-16 code unit: reading a name's characters then costs a
  // look-up each, and building the table takes no string per pair.
  function doubleByteFlags() {
    if (doubleByteTable) return doubleByteTable;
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
    doubleByteTable = new Uint8Array(0x10000);
    // Each pair ends at its line feed; a pair that decodes to exactly one character (not the
    // replacement character) is one the page can send.
    var start = 0;
    for (var i = 0; i <= text.length; i++) {
      if (i < text.length && text.charCodeAt(i) !== 0x0a) continue;
      if (i - start === 1) {
        var unit = text.charCodeAt(start);
        if (unit !== 0xfffd) doubleByteTable[unit] = 1;
      }
      start = i + 1;
    }
    return doubleByteTable;
  }

  // Bytes of one character in Shift_JIS as the browser sends it: 1, 2, or 0 when the browser
  // would have to send it as "&#NNNNN;" text.
  V.charBytes = function (ch) {
    var cp = ch.codePointAt(0);
    if (cp < 0x80) return 1;
    if (cp >= 0xff61 && cp <= 0xff9f) return 1; // half-width katakana
    if (cp === 0xa5 || cp === 0x203e) return 1; // yen sign and overline travel as 0x5C, 0x7E
    if (cp === 0x2212) return 2; // minus sign travels as the full-width hyphen-minus
    return ch.length === 1 && doubleByteFlags()[cp] ? 2 : 0;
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

  global.Vornex = V;
})(window);
