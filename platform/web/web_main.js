// The page's side of web_main.cpp: the start, just before WinMain, and the program's end or
// its stop, said where the window was.
Object.assign(WebPage, {
  start: function () {
    const page = WebPage;
    page.started = true;
    const loading = document.getElementById('loading');
    if (loading) loading.remove();
    page.listen();
    page.makeStrip();
  },

  // The end, said where the window was, and in the tab's title.
  ended: function (code) {
    WebPage.stats.code = code;
    WebPage.over = true;
    WebPage.say('ended', 'rainfield has ended with exit code ' + code + '.', 'rainfield (ended)');
  },
  // An unexpected error once the program has started (index.html hears of it): the program
  // stops, its frame's or its dialog's wait never over, the strip inert, and the page says what
  // happened where the window was. After the end there is nothing left to stop.
  stop: function (why) {
    const page = WebPage;
    if (page.over) return;
    page.over = true;
    if (page.dialog) page.dialog.parentElement.remove();
    page.dialog = null;
    document.querySelectorAll('#screen canvas').forEach(function (c) { c.hidden = true; });
    page.leaveFullscreen();
    page.say('stopped', 'rainfield has stopped after an error in the page (' + why + ').',
             'rainfield (stopped)');
  },
  // The end or the stop said where the window was, with Start again, and in the tab's title.
  say: function (id, text, title) {
    WebPage.updateStrip();
    const screen = WebPage.screen();
    const end = document.createElement('div');
    end.className = 'end';
    const line = document.createElement('p');
    line.id = id;
    line.textContent = text;
    const again = document.createElement('button');
    again.type = 'button';
    again.id = 'again';
    again.textContent = 'Start again';
    again.addEventListener('click', function () { location.reload(); });
    end.append(line, again);
    screen.append(end);
    document.title = title;
    again.focus();
  },
});
