// The call-history viewer: 20 sub-pages of 50 records; the fifteen values of each record come
// from the generated script 24history_01m.js?k. Read-only.
(function () {
  'use strict';
  var V = window.Vornex;
  var PER_PAGE = 50;
  var PAGES = 20;
  var ITEMS = 15;
  var TITLES = ['発信日付', '発信時刻', '呼出終了時刻', '発信者内線番号', '発信者名称', '発信者種別',
    '呼出先名称／内線番号', '応答種別', '折り返し発信者名称／内線番号', '応答者名称／内線番号', '応答者種別',
    '終話時刻', '通話時間', '電話機グループ番号', '理由コード'];
  var head = document.getElementById('head');
  var tbody = document.getElementById('rows');
  var select = document.getElementById('subpage');
  var status = document.getElementById('status');
  var summary = document.getElementById('summary');
  var current = 0;
  var loading = false;

  TITLES.forEach(function (t) { head.appendChild(V.el('th', { scope: 'col', text: t })); });
  for (var p = 1; p <= PAGES; p++)
    select.appendChild(V.el('option', { value: String(p), text: (PER_PAGE * (p - 1) + 1) + '～' + PER_PAGE * p }));

  function records(script, sub) {
    var names;
    if (script.arFormat && script.arSeq && script.arParam) {
      names = V.fieldNames(script.arFormat, script.arSeq, script.arParam);
    } else {
      names = [];
      for (var n = PER_PAGE * (sub - 1) + 1; n <= PER_PAGE * sub; n++)
        for (var i = 1; i <= ITEMS; i++) names.push({ vars: [n, i] });
    }
    var out = [];
    names.forEach(function (name, k) {
      var last = out[out.length - 1];
      if (!last || last.number !== name.vars[0]) {
        last = { number: name.vars[0], values: [] };
        out.push(last);
      }
      last.values.push(script.arVals[k] === undefined ? '' : String(script.arVals[k]));
    });
    return out;
  }

  function render(list) {
    var shown = 0;
    var frag = document.createDocumentFragment();
    list.forEach(function (rec) {
      if (!rec.values.some(function (v) { return v !== ''; })) return;
      shown++;
      var tr = V.el('tr', { id: 'r' + rec.number }, [V.el('td', { className: 'num', text: String(rec.number) })]);
      rec.values.forEach(function (v, i) {
        var td = V.el('td', { text: v });
        if (i === 7 && v === '不応答') td.className = 'miss';
        tr.appendChild(td);
      });
      frag.appendChild(tr);
    });
    tbody.textContent = '';
    tbody.appendChild(frag);
    return shown;
  }

  function load(sub, how) {
    if (loading) return Promise.resolve(false);
    loading = true;
    var t0 = performance.now();
    return V.loadValueScript('24history_01m.js?' + sub).then(function (script) {
      var t1 = performance.now();
      var list = records(script, sub);
      current = list.length ? Math.floor((list[0].number - 1) / PER_PAGE) + 1 : sub;
      var shown = render(list);
      var first = PER_PAGE * (current - 1) + 1;
      summary.textContent = '項番 ' + first + '～' + (first + PER_PAGE - 1) + ': ' + shown + '件';
      V.showNotice(status, shown ? '' : 'この範囲（' + first + '～' + (first + PER_PAGE - 1) + '）に記録はありません。', shown ? '' : 'warn');
      select.value = String(current);
      document.getElementById('first').disabled = current <= 1;
      document.getElementById('prev').disabled = current <= 1;
      document.getElementById('next').disabled = current >= PAGES;
      document.getElementById('last').disabled = current >= PAGES;
      document.title = '内線着信履歴 ' + first + '～' + (first + PER_PAGE - 1);
      var url = 'hoshu_icmhst.html?' + current;
      if (how === 'push') history.pushState({ sub: current }, '', url);
      else if (how === 'replace') history.replaceState({ sub: current }, '', url);
      window.vornexTiming = { sub: current, bytes: script.bytes, requestMs: script.requestMs,
        parseMs: script.parseMs, renderMs: performance.now() - t1, totalMs: performance.now() - t0 };
      return true;
    }).catch(function (err) {
      V.showNotice(status, '履歴を読み込めませんでした（' + err.message +
        '）。ツールの履歴メニューが開いているか確かめてから、もう一度表示してください。', 'warn');
      return false;
    }).finally(function () {
      loading = false;
      document.body.dataset.ready = 'true';
    });
  }

  function go(sub) {
    sub = Math.min(PAGES, Math.max(1, sub));
    if (sub !== current) load(sub, 'push');
  }

  document.getElementById('first').addEventListener('click', function () { go(1); });
  document.getElementById('prev').addEventListener('click', function () { go(current - 1); });
  document.getElementById('next').addEventListener('click', function () { go(current + 1); });
  document.getElementById('last').addEventListener('click', function () { go(PAGES); });
  document.getElementById('reload').addEventListener('click', function () { load(current || 1, 'none'); });
  select.addEventListener('change', function () { go(Number(select.value)); });
  document.addEventListener('keydown', function (ev) {
    if (!ev.altKey) return;
    if (ev.key === 'PageUp') { ev.preventDefault(); go(current - 1); }
    if (ev.key === 'PageDown') { ev.preventDefault(); go(current + 1); }
  });
  window.addEventListener('popstate', function () { load(V.queryNumber() || 1, 'none'); });

  var start = V.queryNumber();
  load(start >= 1 && start <= PAGES ? start : 1, 'replace');
})();
