// The extension directory editor: the 36 positions 101-120, 301-312 and 601-604, whose values
// come from the generated scripts of group 23, pages 1 to 3 (three values a position: extension
// number, name, reading). The extension number travels with the form but is never edited.
(function () {
  'use strict';
  var V = window.Vornex;
  var BLOCKS = [
    { script: '23naisen_01m.js', from: 101, to: 120 },
    { script: '23naisen_02m.js', from: 301, to: 312 },
    { script: '23naisen_03m.js', from: 601, to: 604 }
  ];
  var FIELD_LABEL = ['内線番号', '内線名称', 'ヨミガナ'];
  var form = document.getElementById('f');
  var tbody = document.getElementById('rows');
  var status = document.getElementById('status');
  var rows = [];

  BLOCKS.forEach(function (block) {
    tbody.appendChild(V.el('tr', { className: 'section' }, [
      V.el('th', { colspan: '4', scope: 'rowgroup', text: '収容位置 ' + block.from + '～' + block.to })]));
    block.rows = [];
    for (var p = block.from; p <= block.to; p++) {
      var ext = V.el('input', { type: 'hidden', name: 'm072_' + p + 'n1' });
      var shown = V.el('td', { className: 'mono' });
      var name = V.el('input', { type: 'text', name: 'm072_' + p + 'n2', className: 'w-name', spellcheck: 'false' });
      var reading = V.el('input', { type: 'text', name: 'm072_' + p + 'n3', className: 'w-read', spellcheck: 'false' });
      name.dataset.item = '1';
      reading.dataset.item = '2';
      name.setAttribute('aria-label', '収容位置 ' + p + ' 内線名称');
      reading.setAttribute('aria-label', '収容位置 ' + p + ' ヨミガナ');
      var tr = V.el('tr', { id: 'p' + p }, [
        V.el('td', { className: 'num', text: String(p) }), shown,
        V.el('td', {}, [ext, name]), V.el('td', {}, [reading])]);
      tbody.appendChild(tr);
      var row = { tr: tr, number: p, label: '収容位置 ' + p, inputs: [ext, name, reading], shown: shown };
      rows.push(row);
      block.rows.push(row);
    }
  });

  function checkRow(row) {
    var out = [];
    var m = V.checkName('内線名称', row.inputs[1].value, 10);
    if (m) out.push({ input: row.inputs[1], message: m });
    m = V.checkReading('ヨミガナ', row.inputs[2].value, 10);
    if (m) out.push({ input: row.inputs[2], message: m });
    return out;
  }

  function normalise(input) {
    if (input.dataset.item === '2') {
      var n = V.toHalfWidthReading(input.value);
      if (n !== input.value) input.value = n;
    }
  }

  function describe(input) {
    var row = editor.rowOf(input);
    var head = (row ? row.label + ' ' : '') + FIELD_LABEL[Number(input.dataset.item)] + ': ';
    if (input.dataset.item === '1') return head + V.byteLength(input.value) + ' / 10バイト（全角は1文字2バイト）';
    return head + input.value.length + ' / 10文字（半角カナ・英数字。全角カナ・ひらがなは半角に直します）';
  }

  var editor = new V.Editor({
    form: form,
    submitButtons: [document.getElementById('save1'), document.getElementById('save2')],
    problemsBox: document.getElementById('problems'),
    statusBox: status,
    infoBox: document.getElementById('info'),
    storageKey: 'vornex.extensions',
    rows: function () { return rows; },
    checkRow: checkRow,
    describe: describe,
    normalise: normalise,
    afterRowChange: function (row) {
      row.shown.textContent = row.inputs[0].value || '（なし）';
      row.shown.classList.toggle('dim', !row.inputs[0].value);
    }
  });

  function loadAll() {
    var t0 = performance.now();
    var timing = { requests: [] };
    form.classList.add('loading');
    // One after the other: the first script after a submission is the one that confirms it.
    return BLOCKS.reduce(function (chain, block) {
      return chain.then(function () {
        return V.loadValueScript(block.script).then(function (script) {
          timing.requests.push({ bytes: script.bytes, requestMs: script.requestMs });
          block.rows.forEach(function (row, k) {
            editor.setValues(row, script.arVals.slice(3 * k, 3 * k + 3).map(String));
          });
        });
      });
    }, Promise.resolve()).then(function () {
      editor.refreshProblems();
      timing.totalMs = performance.now() - t0;
      window.vornexTiming = timing;
      history.replaceState(null, '', '18tel_01m.html');
      return true;
    }).catch(function (err) {
      V.showNotice(status, '内線電話帳の値を読み込めませんでした（' + err.message +
        '）。ツールの編集メニューが開いているか確かめてから、もう一度表示してください。', 'warn');
      return false;
    }).finally(function () {
      form.classList.remove('loading');
      document.body.dataset.ready = 'true';
    });
  }

  var submission = editor.takeSubmission();
  // 18tel_01m.html#pNNN (a position chosen in the speed-dial editor's search) puts the cursor on
  // that position's name.
  var target = /^#p(\d{3})$/.exec(location.hash);
  loadAll().then(function (ok) {
    var name = ok && target && form.elements.namedItem('m072_' + target[1] + 'n2');
    if (name) {
      name.focus();
      name.closest('tr').scrollIntoView({ block: 'center' });
    }
    if (!ok || !submission) return;
    var refused = Object.keys(submission.sent).filter(function (p) {
      var row = rows.filter(function (r) { return r.number === Number(p); })[0];
      return row && row.inputs.some(function (input, i) { return i > 0 && input.value !== submission.sent[p][i]; });
    });
    if (refused.length)
      V.showNotice(status, '登録しました。ただし次の収容位置はツールが一部の値を受け付けず、元の値のままです: ' + refused.join('、'), 'warn');
    else
      V.showNotice(status, '内線電話帳を登録しました（' + Object.keys(submission.sent).length + '件の変更）。表示はツールに登録された内容です。');
  });
})();
