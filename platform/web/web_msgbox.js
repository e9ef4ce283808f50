// The page's side of web_msgbox.cpp: a message box as the page's dialog.
Object.assign(WebPage, {
  // A dialog with the box's caption, text and buttons; the index of the one pressed. The first
  // has the focus; Return and Space press the focused one, Escape the last, as the desktop's
  // boxes answer. Named by its caption and described by its text.
  messageBox: function (text, caption, buttons) {
    const page = WebPage;
    if (!page.stats.asked) page.stats.asked = performance.now();
    return new Promise(function (resolve) {
      const backdrop = document.createElement('div');
      backdrop.className = 'backdrop';
      const box = document.createElement('div');
      box.className = 'dialog';
      box.setAttribute('role', 'dialog');
      box.setAttribute('aria-modal', 'true');
      const head = document.createElement('div');
      head.className = 'caption';
      head.textContent = caption;
      const body = document.createElement('div');
      body.className = 'text';
      body.textContent = text;
      const n = ++page.dialogs;
      head.id = 'dialog-caption-' + n;
      body.id = 'dialog-text-' + n;
      box.setAttribute('aria-labelledby', head.id);
      box.setAttribute('aria-describedby', body.id);
      const row = document.createElement('div');
      row.className = 'buttons';
      box.append(head, body, row);
      backdrop.append(box);
      let answered = false;
      const answer = function (i) {
        if (answered || page.over) return;
        answered = true;
        window.removeEventListener('keydown', onKey, true);
        backdrop.remove();
        page.dialog = null;
        page.updateStrip();
        page.stats.answered = performance.now();
        resolve(i);
      };
      const onKey = function (e) {
        // A program stopped with the box up (stop) leaves the keys to the browser.
        if (page.over) {
          window.removeEventListener('keydown', onKey, true);
          return;
        }
        // Chords with Ctrl, Alt or Meta are the browser's, as while the program runs.
        if (e.ctrlKey || e.altKey || e.metaKey) return;
        if (e.code === 'Enter' || e.code === 'NumpadEnter' || e.code === 'Escape')
          page.answeredWith = e.code;
        if (e.code === 'Enter' || e.code === 'NumpadEnter') {
          const focused = [...row.children].indexOf(document.activeElement);
          answer(focused < 0 ? 0 : focused);
        } else if (e.code === 'Escape') {
          answer(buttons.length - 1);
        } else if (e.code === 'Tab') {
          // Round the box's buttons, as in a box: the focus never leaves it while it is up.
          const at = [...row.children].indexOf(document.activeElement);
          const next = at < 0 ? 0 : (at + (e.shiftKey ? buttons.length - 1 : 1)) % buttons.length;
          row.children[next].focus();
        } else if (page.programKey(page.keys[e.code])) {
          // NOTE: the box is the program's, so the browser's own F1 (help), F3 (find), F5
          // (reload) and the rest of the program's keys stay held off while it is up, as they
          // are while it runs; F11, F12 and the rest are the browser's.
          e.preventDefault();
          return;
        } else {
          return; // Space presses the focused button, as in a box
        }
        e.preventDefault();
        e.stopImmediatePropagation();
      };
      buttons.forEach(function (label, i) {
        const b = document.createElement('button');
        b.type = 'button';
        b.textContent = label;
        b.addEventListener('click', function () { answer(i); });
        row.append(b);
      });
      window.addEventListener('keydown', onKey, true);
      page.dialog = box;
      page.updateStrip();
      page.screen().append(backdrop);
      row.firstChild.focus();
    });
  },
});
