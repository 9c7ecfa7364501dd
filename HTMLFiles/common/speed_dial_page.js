// The speed-dial editor: 200 sub-pages of 50 numbers. The values of sub-page k come from the
// generated script 16tansyuku_01m.js?k; the form posts every field of the sub-page, named as the
// script's arFormat, arSeq and arParam describe, back to this page.
(function () {
  'use strict';
  var V = window.Vornex;
  var PER_PAGE = 50;
  var PAGES = 200;
  var ITEMS = 6; // phone number, name, reading, usage, speed-dial group, trunk group
  var FIELD_CLASS = ['w-phone', 'w-name', 'w-read', 'w-use', 'w-grp', 'w-trk'];
  var FIELD_LABEL = ['電話番号', '名前', 'ヨミガナ', '用途', '短縮グループ', '中継グループ'];

  var form = document.getElementById('f');
  var tbody = document.getElementById('rows');
  var select = document.getElementById('subpage');
  var status = document.getElementById('status');
  var rows = [];
  var current = 0; // sub-page shown, 1..200; 0 before the first load
  var loading = false;

  // Until the first values are drawn, the page's body below its title bar is not laid out: the
  // browser would otherwise lay out and paint the toolbar and an empty table once before the rows,
  // and do it all again with them.
  var firstDraw = document.documentElement.classList;
  firstDraw.add('vx-first-draw');

  function pad4(n) { return String(n).padStart(4, '0'); }
  function subOf(number) { return Math.floor(number / PER_PAGE) + 1; }

  // The 200 choices go into the list at once: one change of the list instead of one per choice.
  var choices = document.createDocumentFragment();
  for (var p = 1; p <= PAGES; p++) {
    var first = (p - 1) * PER_PAGE;
    choices.appendChild(V.el('option', { value: String(p), text: pad4(first) + '～' + pad4(first + PER_PAGE - 1) }));
  }
  select.appendChild(choices);

  // One empty row: the number's cell and a field per item.
  function emptyRow() {
    var tr = V.el('tr', {}, [V.el('td', { className: 'num' })]);
    for (var i = 0; i < ITEMS; i++) {
      var input = V.el('input', { type: 'text', className: FIELD_CLASS[i], spellcheck: 'false' });
      input.dataset.item = String(i);
      if (i === 0 || i >= 3) input.setAttribute('inputmode', i === 0 ? 'tel' : 'numeric');
      var td = V.el('td', {}, [input]);
      if (i === 0 || i >= 3) td.className = 'mono';
      tr.appendChild(td);
    }
    return tr;
  }

  // The 50 rows are made with the first values: the page is not laid out twice before them.
  // They are copies of one row, put into the table at once.
  function ensureRows() {
    if (rows.length) return;
    var model = emptyRow();
    var all = document.createDocumentFragment();
    for (var r = 0; r < PER_PAGE; r++) {
      var tr = r ? model.cloneNode(true) : model;
      all.appendChild(tr);
      rows.push({ tr: tr, numCell: tr.cells[0], inputs: Array.prototype.slice.call(tr.getElementsByTagName('input')),
        number: r, label: '' });
    }
    tbody.appendChild(all);
  }

  function rowByNumber(number) {
    for (var i = 0; i < rows.length; i++) if (rows[i].number === number) return rows[i];
    return null;
  }

  // Usages 101 to 120 fix the speed-dial group to 01 and the trunk group to 0.
  function afterRowChange(row, input) {
    var f = row.inputs;
    var usage = V.usageValue(f[3].value.trim());
    var fixed = usage >= 101 && usage <= 120;
    if (input === f[0] && f[0].value.trim() !== '') {
      if (f[4].value === '') setDerived(f[4], '01');
      if (f[5].value === '') setDerived(f[5], '0');
    }
    if (fixed) {
      setDerived(f[4], '01');
      setDerived(f[5], '0');
    }
    [f[4], f[5]].forEach(function (x) {
      x.readOnly = fixed;
      x.title = fixed ? '用途 101～120 では固定です' : '';
    });
  }

  function setDerived(input, value) {
    if (input.value === value) return;
    input.value = value;
    input.classList.toggle('changed', input.value !== input.dataset.orig);
  }

  function normalise(input) {
    var item = Number(input.dataset.item);
    var v = input.value;
    var n = v;
    if (item === 0) n = V.normalisePhone(v);
    else if (item === 2) n = V.toHalfWidthReading(v);
    else if (item >= 3) {
      n = V.normalisePhone(v);
      if (item === 4 && /^\d$/.test(n)) n = '0' + n;
    }
    if (n !== v) input.value = n;
  }

  function checkRow(row) {
    var f = row.inputs;
    var phone = f[0].value, name = f[1].value, reading = f[2].value, usageText = f[3].value;
    var out = [];
    function add(input, message) { if (message) out.push({ input: input, message: message }); }
    add(f[0], V.checkPhone(phone));
    add(f[1], V.checkName('名前', name, 20));
    add(f[2], V.checkReading('ヨミガナ', reading, 20));
    var usage = V.usageValue(usageText);
    if (usageText !== '' && usageText !== '0' && !V.usageAllowed(usage)) {
      add(f[3], '用途は 1、2、101～120 のどれかです（「' + usageText + '」は使えません）。');
    } else if (phone !== '' && !V.usageAllowed(usage)) {
      add(f[3], '電話番号があるときは用途（1、2、101～120）を入れてください。');
    } else if (phone === '' && usage === 0 && (name !== '' || reading !== '')) {
      add(f[3], '電話番号も用途もない番号の名前・ヨミガナは登録されません。電話番号か用途を入れるか、名前とヨミガナを消してください。');
    }
    var edited = f[4].value !== f[4].dataset.orig || f[5].value !== f[5].dataset.orig;
    if (edited && (phone || name || reading)) {
      if (!/^(0[1-9]|1[0-5])$/.test(f[4].value)) add(f[4], '短縮グループは 01～15 です。');
      if (!/^[0-6]$/.test(f[5].value)) add(f[5], '中継グループは 0～6 です。');
    }
    return out;
  }

  function describe(input) {
    var item = Number(input.dataset.item);
    var v = input.value;
    var row = editor.rowOf(input);
    var head = (row ? '短縮 ' + pad4(row.number) + ' ' : '') + FIELD_LABEL[item] + ': ';
    switch (item) {
      case 0: return head + v.length + ' / 24文字（使える文字: 0～9 * # P - M）';
      case 1: return head + V.byteLength(v) + ' / 20バイト（全角は1文字2バイト）';
      case 2: return head + v.length + ' / 20文字（半角カナ・英数字。全角カナ・ひらがなは半角に直します）';
      case 3: return head + '1、2、101～120（101～120 は短縮グループ 01・中継グループ 0）';
      case 4: return head + '01～15';
      default: return head + '0～6';
    }
  }

  var editor = new V.Editor({
    form: form,
    submitButtons: [document.getElementById('save1'), document.getElementById('save2')],
    problemsBox: document.getElementById('problems'),
    statusBox: status,
    infoBox: document.getElementById('info'),
    storageKey: 'vornex.speedDial',
    rows: function () { return rows; },
    checkRow: checkRow,
    describe: describe,
    normalise: normalise,
    afterRowChange: afterRowChange
  });
  // Rows the tool handed back with a problem (a refused usage) were not stored: leaving them
  // loses them, so they count as unsent changes.
  var baseDirty = editor.isDirty;
  editor.isDirty = function () {
    return baseDirty.call(editor) || rows.some(function (row) { return row.tr.classList.contains('bad'); });
  };

  // The same phone number with the same usage twice on this sub-page: allowed, but the tool will
  // report it as a duplicate, so it is pointed out here already (without stopping the form).
  var dupBox = document.getElementById('dups');
  function markDuplicates() {
    var seen = {};
    rows.forEach(function (row) {
      var phone = row.inputs[0].value;
      row.inputs[0].classList.remove('dup');
      if (!phone) return;
      var key = phone + '|' + V.usageValue(row.inputs[3].value);
      (seen[key] = seen[key] || []).push(row);
    });
    var pairs = [];
    Object.keys(seen).forEach(function (key) {
      var list = seen[key];
      if (list.length < 2) return;
      list.forEach(function (row) { row.inputs[0].classList.add('dup'); });
      pairs.push(list.map(function (row) { return pad4(row.number); }).join(' と '));
    });
    V.showNotice(dupBox, pairs.length ? '同じ電話番号・同じ用途の番号があります: ' + pairs.join('、') +
      '。登録はできますが、ツールも重複として知らせます。' : '', 'warn');
  }
  form.addEventListener('change', markDuplicates);

  // The names and values of the 50 entries of a loaded script, entry by entry.
  function entriesOf(script, sub) {
    var names;
    if (script.arFormat && script.arSeq && script.arParam) {
      names = V.fieldNames(script.arFormat, script.arSeq, script.arParam);
    } else {
      names = [];
      for (var e = (sub - 1) * PER_PAGE; e < sub * PER_PAGE; e++)
        for (var i = 1; i <= ITEMS; i++) names.push({ name: 'm070_' + pad4(e) + 'n' + i, vars: [e, i] });
    }
    var entries = [];
    names.forEach(function (n, k) {
      var last = entries[entries.length - 1];
      if (!last || last.number !== n.vars[0]) {
        last = { number: n.vars[0], names: [], values: [] };
        entries.push(last);
      }
      last.names.push(n.name);
      last.values.push(script.arVals[k] === undefined ? '' : String(script.arVals[k]));
    });
    // An unused number comes with usage 0 and trunk group 0 (and group 01 from some banks):
    // shown blank, they mean the same to the tool and keep empty rows quiet.
    entries.forEach(function (e) {
      var v = e.values;
      if (v[0] === '' && v[1] === '' && v[2] === '' && V.usageValue(v[3]) === 0 && /^0?$/.test(v[5])) {
        v[3] = '';
        v[4] = v[4] === '01' ? '' : v[4];
        v[5] = '';
      }
    });
    return entries;
  }

  function render(entries) {
    ensureRows();
    entries.slice(0, PER_PAGE).forEach(function (entry, k) {
      var row = rows[k];
      row.number = entry.number;
      row.label = '短縮 ' + pad4(entry.number);
      row.numCell.textContent = pad4(entry.number);
      row.tr.id = 'n' + pad4(entry.number);
      row.inputs.forEach(function (input, i) {
        input.name = entry.names[i] || '';
        input.setAttribute('aria-label', row.label + ' ' + FIELD_LABEL[i]);
      });
      editor.setValues(row, entry.values);
    });
  }

  function focusNumber(number, column) {
    var row = rowByNumber(number);
    if (!row) return;
    var input = row.inputs[column || 0];
    input.focus();
    input.select();
    row.tr.scrollIntoView({ block: 'center' });
    row.tr.classList.remove('target');
    void row.tr.offsetWidth;
    row.tr.classList.add('target');
  }

  function updateNavigation() {
    select.value = String(current);
    document.getElementById('first').disabled = current <= 1;
    document.getElementById('prev').disabled = current <= 1;
    document.getElementById('next').disabled = current >= PAGES;
    document.getElementById('last').disabled = current >= PAGES;
    form.action = '16tansyuku_01m.html?' + current;
    document.title = '短縮ダイヤル ' + pad4((current - 1) * PER_PAGE) + '～' + pad4(current * PER_PAGE - 1) + ' - 電話帳';
  }

  function confirmLeave() {
    return !editor.isDirty() ||
      window.confirm('この50件には登録していない変更があります。変更を捨てて移動しますか？');
  }

  // Loads sub-page `sub`; `focus` is a number to put the cursor on; `how` is 'push', 'replace'
  // or 'none' for the browser history.
  function load(sub, focus, how) {
    if (loading) return Promise.resolve(false);
    loading = true;
    form.classList.add('loading');
    var t0 = performance.now();
    return V.loadValueScript('16tansyuku_01m.js?' + sub).then(function (script) {
      var t1 = performance.now();
      var entries = entriesOf(script, sub);
      current = entries.length ? subOf(entries[0].number) : sub;
      render(entries);
      firstDraw.remove('vx-first-draw');
      editor.showAllProblems = false;
      if (editor.refreshProblems().length) {
        editor.showAllProblems = true;
        editor.refreshProblems();
      }
      updateNavigation();
      markDuplicates();
      var url = '16tansyuku_01m.html?' + current + (focus !== undefined && focus !== null ? '#' + pad4(focus) : '');
      if (how === 'push') history.pushState({ sub: current }, '', url);
      else if (how === 'replace' && !isShown(url)) history.replaceState({ sub: current }, '', url);
      if (focus !== undefined && focus !== null) focusNumber(focus);
      window.vornexTiming = {
        sub: current, bytes: script.bytes, requestMs: script.requestMs, arrivedMs: script.arrivedMs,
        parseMs: script.parseMs,
        renderMs: performance.now() - t1, totalMs: performance.now() - t0,
        doneAt: performance.now() // from the start of the page's navigation
      };
      return true;
    }).catch(function (err) {
      V.showNotice(status, 'この範囲の値を読み込めませんでした（' + err.message +
        '）。ツールの編集メニューが開いているか確かめてから、もう一度表示してください。', 'warn');
      return false;
    }).finally(function () {
      loading = false;
      firstDraw.remove('vx-first-draw');
      form.classList.remove('loading');
      document.body.dataset.ready = 'true';
    });
  }

  // True when the address bar already shows `url` (a page address relative to this folder).
  function isShown(url) {
    return new URL(url, location.href).href === location.href;
  }

  function go(sub, focus) {
    sub = Math.min(PAGES, Math.max(1, sub));
    if (sub === current) {
      if (focus !== undefined) focusNumber(focus);
      return;
    }
    if (!confirmLeave()) {
      select.value = String(current);
      return;
    }
    V.showNotice(status, '');
    load(sub, focus, 'push');
  }

  document.getElementById('first').addEventListener('click', function () { go(1); });
  document.getElementById('prev').addEventListener('click', function () { go(current - 1); });
  document.getElementById('next').addEventListener('click', function () { go(current + 1); });
  document.getElementById('last').addEventListener('click', function () { go(PAGES); });
  select.addEventListener('change', function () { go(Number(select.value)); });
  document.addEventListener('keydown', function (ev) {
    if (!ev.altKey) return;
    if (ev.key === 'PageUp') { ev.preventDefault(); go(current - 1); }
    if (ev.key === 'PageDown') { ev.preventDefault(); go(current + 1); }
  });

  var jump = document.getElementById('jump');
  var jumpHint = document.getElementById('jumphint');
  document.getElementById('jumpform').addEventListener('submit', function (ev) {
    ev.preventDefault();
    var text = V.normalisePhone(jump.value);
    if (!/^\d{1,4}$/.test(text)) {
      jumpHint.hidden = false;
      jumpHint.textContent = '0000～9999 の番号を入れてください';
      jump.focus();
      return;
    }
    jumpHint.hidden = true;
    var number = Number(text);
    jump.value = pad4(number);
    go(subOf(number), number);
  });

  window.addEventListener('popstate', function () {
    var sub = V.queryNumber() || 1;
    if (sub === current) return;
    if (!confirmLeave()) {
      history.pushState({ sub: current }, '', '16tansyuku_01m.html?' + current);
      return;
    }
    load(sub, null, 'none');
  });

  // After the tool's answer to a submission: say what happened to the sent rows.
  function reportSubmission(sub) {
    var problems = rows.filter(function (row) { return row.tr.classList.contains('bad'); });
    if (!sub) {
      if (problems.length)
        V.showNotice(status, '赤い行はツールに登録されていません。用途を直して「登録」してください。', 'warn');
      return;
    }
    var refused = Object.keys(sub.sent).filter(function (number) {
      var row = rowByNumber(Number(number));
      return row && row.inputs.some(function (input, i) { return input.value !== sub.sent[number][i]; });
    });
    var range = pad4((current - 1) * PER_PAGE) + '～' + pad4(current * PER_PAGE - 1);
    if (problems.length) {
      V.showNotice(status, 'ツールはこの50件を登録しませんでした: 赤い行の用途を直して、もう一度「登録」してください（ツールのメッセージも確かめてください）。', 'warn');
    } else if (refused.length) {
      V.showNotice(status, range + ' を登録しました。ただし次の番号はツールが一部の値を受け付けず、元の値のままです: ' +
        refused.map(function (n) { return pad4(Number(n)); }).join('、'), 'warn');
    } else {
      V.showNotice(status, range + ' を登録しました（' + Object.keys(sub.sent).length + '件の変更）。表示はツールに登録された内容です。');
    }
    if (sub.focus) {
      var input = form.elements.namedItem(sub.focus);
      if (input && input.focus) input.focus();
    }
  }

  var startSub = V.queryNumber();
  var hash = /^#(\d{1,4})$/.exec(location.hash);
  var startFocus = hash ? Number(hash[1]) : null;
  if (!startSub || startSub > PAGES) startSub = startFocus !== null ? subOf(startFocus) : 1;
  // What this tab sent before the tool's answer brought it here is read once the values are
  // drawn: the first use of the tab's storage can take the browser a while, and the request for
  // the values need not wait for it.
  load(startSub, startFocus, 'replace').then(function (ok) {
    var submission = editor.takeSubmission();
    if (ok) reportSubmission(submission);
  });
})();
