// Shared code of the editor pages, last of three: the behaviour every editing table shares
// (changed marks, keyboard moves, checks before sending, the question before unsent changes
// are left behind).
(function (global) {
  'use strict';
  var V = global.Vornex;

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

  // A field's problem marks: the class, aria-invalid and the message as its tooltip. Only what
  // differs is written, so a page of clean fields costs the browser no attribute changes.
  function markProblem(input, message) {
    var bad = message !== '';
    if (input.classList.contains('bad') !== bad) input.classList.toggle('bad', bad);
    if (bad) input.setAttribute('aria-invalid', 'true');
    else if (input.hasAttribute('aria-invalid')) input.removeAttribute('aria-invalid');
    if (input.title !== message) input.title = message;
  }

  V.Editor.prototype.setValues = function (row, values) {
    row.inputs.forEach(function (input, i) {
      input.value = values[i] === undefined ? '' : values[i];
      input.dataset.orig = input.value;
      if (input.classList.contains('changed')) input.classList.remove('changed');
      markProblem(input, '');
    });
    if (row.tr.className) row.tr.classList.remove('changed', 'bad');
    if (this.options.afterRowChange) this.options.afterRowChange(row);
  };

  // The changed marks of a row's fields and of the row itself after `input` (or the whole row)
  // was edited.
  V.Editor.prototype.markRow = function (row, input) {
    if (this.options.afterRowChange) this.options.afterRowChange(row, input);
    var changed = false;
    row.inputs.forEach(function (i) {
      if (i.dataset.orig === undefined) return;
      var differs = i.value !== i.dataset.orig;
      if (i.classList.contains('changed') !== differs) i.classList.toggle('changed', differs);
      changed = changed || differs;
    });
    row.tr.classList.toggle('changed', changed);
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

  // A field whose value has not come from the tool yet (the page is still loading) holds no
  // change of the user's: leaving then asks nothing.
  V.Editor.prototype.isDirty = function () {
    return this.options.rows().some(function (row) {
      return row.inputs.some(function (i) { return i.dataset.orig !== undefined && i.value !== i.dataset.orig; });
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
        markProblem(input, mine.map(function (p) { return p.message; }).join('\n'));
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
        list.appendChild(V.el('li', { text: '‚Ù‚© ' + (problems.length - 12) + ' Œ' }));
      box.appendChild(V.el('div', { className: 'problems', role: 'alert' }, [
        V.el('strong', { text: '“o˜^‚·‚é‘O‚É’¼‚µ‚Ä‚­‚¾‚³‚¢' }), list]));
    }
    return problems;
  };

  // Runs the checks; true when the form may go to the tool.
  V.Editor.prototype.trySubmit = function () {
    var self = this;
    if (this.submitting) return false;
    // Every field cleaned up and marked once, row by row; the problems are looked for once
    // afterwards, over the whole page.
    var last = null;
    this.options.rows().forEach(function (row) {
      if (!row.inputs.length || row.inputs[0].dataset.orig === undefined) return;
      row.inputs.forEach(function (input) {
        if (self.options.normalise) self.options.normalise(input);
      });
      self.markRow(row, row.inputs[0]);
      last = row.inputs[row.inputs.length - 1];
    });
    if (last) this.describe(last);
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
    V.showNotice(this.options.statusBox, '“o˜^‚µ‚Ä‚¢‚Ü‚·c ƒc[ƒ‹‚ÌŠm”F‚ªI‚í‚é‚Ü‚Å‚¨‘Ò‚¿‚­‚¾‚³‚¢B', 'warn');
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
})(window);
