<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>studio::ConnectionDialog</name>
    <message>
        <location filename="../connection_dialog.cpp" line="30"/>
        <source>Connection</source>
        <translation>接続</translation>
    </message>
    <message>
        <location filename="../connection_dialog.cpp" line="32"/>
        <source>Serial devices and Com links:</source>
        <translation>シリアルデバイスと Com リンク:</translation>
    </message>
    <message>
        <location filename="../connection_dialog.cpp" line="36"/>
        <source>Device</source>
        <translation>デバイス</translation>
    </message>
    <message>
        <location filename="../connection_dialog.cpp" line="36"/>
        <source>Description</source>
        <translation>説明</translation>
    </message>
    <message>
        <location filename="../connection_dialog.cpp" line="36"/>
        <source>USB id</source>
        <translation>USB ID</translation>
    </message>
    <message>
        <location filename="../connection_dialog.cpp" line="36"/>
        <source>Linked as</source>
        <translation>リンク名</translation>
    </message>
    <message>
        <location filename="../connection_dialog.cpp" line="36"/>
        <source>Answer</source>
        <translation>応答</translation>
    </message>
    <message>
        <location filename="../connection_dialog.cpp" line="47"/>
        <source>a device path, or empty for %1</source>
        <translation>デバイスのパス(空欄なら %1)</translation>
    </message>
    <message>
        <location filename="../connection_dialog.cpp" line="49"/>
        <source>Device:</source>
        <translation>デバイス:</translation>
    </message>
    <message>
        <location filename="../connection_dialog.cpp" line="126"/>
        <source>Asking…</source>
        <translation>問い合わせ中…</translation>
    </message>
    <message>
        <location filename="../connection_dialog.cpp" line="60"/>
        <source>Meter:</source>
        <translation>メーター:</translation>
    </message>
    <message>
        <location filename="../connection_dialog.cpp" line="97"/>
        <source>Probe</source>
        <translation>確認</translation>
    </message>
    <message>
        <location filename="../connection_dialog.cpp" line="113"/>
        <source> (missing)</source>
        <translation>(見つかりません)</translation>
    </message>
</context>
<context>
    <name>studio::EventsView</name>
    <message>
        <location filename="../events_view.cpp" line="13"/>
        <source>Time</source>
        <translation>時刻</translation>
    </message>
    <message>
        <location filename="../events_view.cpp" line="13"/>
        <source>Event</source>
        <translation>出来事</translation>
    </message>
    <message>
        <location filename="../events_view.cpp" line="21"/>
        <source>Copy</source>
        <translation>コピー</translation>
    </message>
    <message>
        <location filename="../events_view.cpp" line="24"/>
        <source>Copy all</source>
        <translation>すべてコピー</translation>
    </message>
</context>
<context>
    <name>studio::MessageBar</name>
    <message>
        <location filename="../message_bar.cpp" line="28"/>
        <source>Close this message</source>
        <translation>このメッセージを閉じる</translation>
    </message>
</context>
<context>
    <name>studio::PlotExportDialog</name>
    <message>
        <location filename="../plot_export_dialog.cpp" line="20"/>
        <location filename="../plot_export_dialog.cpp" line="33"/>
        <source>Export plot</source>
        <translation>グラフを書き出し</translation>
    </message>
    <message>
        <location filename="../plot_export_dialog.cpp" line="27"/>
        <source>Browse…</source>
        <translation>参照…</translation>
    </message>
    <message>
        <location filename="../plot_export_dialog.cpp" line="30"/>
        <source>File:</source>
        <translation>ファイル:</translation>
    </message>
    <message>
        <location filename="../plot_export_dialog.cpp" line="34"/>
        <source>PNG pictures (*.png);;SVG drawings (*.svg)</source>
        <translation>PNG 画像 (*.png);;SVG 図 (*.svg)</translation>
    </message>
    <message>
        <location filename="../plot_export_dialog.cpp" line="39"/>
        <source>As on screen, %1 × %2 px</source>
        <translation>画面と同じ %1 × %2 px</translation>
    </message>
    <message>
        <location filename="../plot_export_dialog.cpp" line="42"/>
        <source>Width × height:</source>
        <translation>幅 × 高さ:</translation>
    </message>
    <message>
        <location filename="../plot_export_dialog.cpp" line="48"/>
        <source> px</source>
        <translation> px</translation>
    </message>
    <message>
        <location filename="../plot_export_dialog.cpp" line="60"/>
        <source>Size:</source>
        <translation>サイズ:</translation>
    </message>
</context>
<context>
    <name>studio::PlotView</name>
    <message>
        <location filename="../plot_view.cpp" line="662"/>
        <source>No reply</source>
        <translation>応答なし</translation>
    </message>
    <message>
        <location filename="../plot_view.cpp" line="659"/>
        <source>Over range (OL)</source>
        <translation>オーバーレンジ (OL)</translation>
    </message>
    <message>
        <location filename="../plot_view.cpp" line="154"/>
        <location filename="../plot_view.cpp" line="270"/>
        <source>Time</source>
        <translation>時刻</translation>
    </message>
    <message>
        <location filename="../plot_view.cpp" line="184"/>
        <source>OL</source>
        <translation>OL</translation>
    </message>
    <message>
        <location filename="../plot_view.cpp" line="270"/>
        <source>Elapsed time</source>
        <translation>経過時間</translation>
    </message>
    <message>
        <location filename="../plot_view.cpp" line="663"/>
        <source>No link</source>
        <translation>接続なし</translation>
    </message>
    <message>
        <location filename="../plot_view.cpp" line="697"/>
        <location filename="../plot_view.cpp" line="702"/>
        <source>cannot draw the picture</source>
        <translation>画像を描画できません</translation>
    </message>
</context>
<context>
    <name>studio::ReadoutView</name>
    <message>
        <location filename="../readout_view.cpp" line="156"/>
        <source>No reading yet</source>
        <translation>まだ測定値がありません</translation>
    </message>
    <message>
        <location filename="../readout_view.cpp" line="213"/>
        <source>Line: %1</source>
        <translation>行: %1</translation>
    </message>
    <message>
        <location filename="../readout_view.cpp" line="215"/>
        <source>Reading of %1</source>
        <translation>%1 の測定値</translation>
    </message>
    <message>
        <location filename="../readout_view.cpp" line="242"/>
        <source>HOLD</source>
        <translation>ホールド</translation>
    </message>
    <message>
        <location filename="../readout_view.cpp" line="244"/>
        <source>CONNECTING</source>
        <translation>接続中</translation>
    </message>
    <message>
        <location filename="../readout_view.cpp" line="246"/>
        <source>NO REPLY %1 s</source>
        <translation>応答なし %1 秒</translation>
    </message>
    <message>
        <location filename="../readout_view.cpp" line="248"/>
        <source>NO LINK</source>
        <translation>リンクなし</translation>
    </message>
    <message>
        <location filename="../readout_view.cpp" line="249"/>
        <source>STOPPED</source>
        <translation>停止</translation>
    </message>
</context>
<context>
    <name>studio::StatsView</name>
    <message>
        <location filename="../stats_view.cpp" line="32"/>
        <source>Function</source>
        <translation>機能</translation>
    </message>
    <message>
        <location filename="../stats_view.cpp" line="32"/>
        <source>Count</source>
        <translation>件数</translation>
    </message>
    <message>
        <location filename="../stats_view.cpp" line="32"/>
        <source>Min</source>
        <translation>最小</translation>
    </message>
    <message>
        <location filename="../stats_view.cpp" line="32"/>
        <source>Max</source>
        <translation>最大</translation>
    </message>
    <message>
        <location filename="../stats_view.cpp" line="32"/>
        <source>Mean</source>
        <translation>平均</translation>
    </message>
    <message>
        <location filename="../stats_view.cpp" line="33"/>
        <source>Std. dev.</source>
        <translation>標準偏差</translation>
    </message>
    <message>
        <location filename="../stats_view.cpp" line="33"/>
        <source>Over range</source>
        <translation>オーバーレンジ</translation>
    </message>
    <message>
        <location filename="../stats_view.cpp" line="142"/>
        <source>The meter&apos;s current function</source>
        <translation>メーターの現在の機能</translation>
    </message>
</context>
<context>
    <name>studio::StudioWindow</name>
    <message>
        <location filename="../studio_window.cpp" line="66"/>
        <source>voltage</source>
        <translation>電圧</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="67"/>
        <source>current</source>
        <translation>電流</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="68"/>
        <source>resistance</source>
        <translation>抵抗</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="69"/>
        <source>capacitance</source>
        <translation>静電容量</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="70"/>
        <source>frequency</source>
        <translation>周波数</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="71"/>
        <source>temperature</source>
        <translation>温度</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="72"/>
        <source>duty cycle</source>
        <translation>デューティ比</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="73"/>
        <source>percent</source>
        <translation>パーセント</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="74"/>
        <source>level</source>
        <translation>レベル</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="75"/>
        <source>diode</source>
        <translation>ダイオード</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="76"/>
        <source>continuity</source>
        <translation>導通</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="89"/>
        <source>Record to</source>
        <translation>記録先</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="90"/>
        <source>CSV files (*.csv);;All files (*)</source>
        <translation>CSV ファイル (*.csv);;すべてのファイル (*)</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="102"/>
        <source>Rename meter</source>
        <translation>メーターの名前を変更</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="102"/>
        <source>Name (empty: the model and the port):</source>
        <translation>名前（空欄のときは機種とポート）:</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="131"/>
        <source>Capture</source>
        <translation>取込</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="134"/>
        <source>&amp;File</source>
        <translation>ファイル(&amp;F)</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="135"/>
        <source>&amp;Capture</source>
        <translation>取り込み(&amp;C)</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="136"/>
        <source>&amp;View</source>
        <translation>表示(&amp;V)</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="148"/>
        <location filename="../studio_window.cpp" line="398"/>
        <location filename="../studio_window.cpp" line="796"/>
        <source>Start</source>
        <translation>開始</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="151"/>
        <location filename="../studio_window.cpp" line="389"/>
        <source>Connection…</source>
        <translation>接続…</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="154"/>
        <source>Add meter…</source>
        <translation>メーターを追加…</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="156"/>
        <source>Capture one more meter in this window</source>
        <translation>このウィンドウでもう 1 台のメーターを取り込みます</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="159"/>
        <location filename="../studio_window.cpp" line="478"/>
        <source>Record…</source>
        <translation>記録…</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="163"/>
        <source>With link journal</source>
        <translation>通信ログも記録</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="165"/>
        <source>Also record every byte of the link in a journal beside the CSV file</source>
        <translation>通信の全バイトを CSV ファイルの隣の通信ログにも記録します</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="168"/>
        <source>Export plot…</source>
        <translation>グラフを書き出し…</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="172"/>
        <source>Quit</source>
        <translation>終了</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="175"/>
        <source>Pause plot</source>
        <translation>グラフを一時停止</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="178"/>
        <source>Clear plot</source>
        <translation>グラフを消去</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="181"/>
        <source>Reset statistics</source>
        <translation>統計をリセット</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="184"/>
        <source>Hold</source>
        <translation>ホールド</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="186"/>
        <source>Keep the reading shown; the plot and the recording go on</source>
        <translation>表示中の測定値を保持します。グラフと記録は続きます</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="188"/>
        <source>Relative (Δ)</source>
        <translation>相対値 (Δ)</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="191"/>
        <source>Show, plot and count the readings as differences from the current one</source>
        <translation>以降の測定値を現在の値との差として表示・グラフ化・集計します</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="194"/>
        <source>Copy reading</source>
        <translation>測定値をコピー</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="207"/>
        <source>Elapsed time</source>
        <translation>経過時間</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="210"/>
        <source>Time on the plot since the capture started, in place of the time of day</source>
        <translation>グラフの時刻を時刻ではなく取り込み開始からの経過時間で表示します</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="380"/>
        <source>Show on plot</source>
        <translation>グラフに表示</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="386"/>
        <source>Rename…</source>
        <translation>名前を変更…</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="393"/>
        <source>Remove</source>
        <translation>削除</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="450"/>
        <source>%1 on %2</source>
        <translation>%2 の %1</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="455"/>
        <source>REC</source>
        <translation>記録中</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="456"/>
        <source>not on the plot</source>
        <translation>グラフに非表示</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="558"/>
        <location filename="../studio_window.cpp" line="941"/>
        <source>%1 is captured in this window already</source>
        <translation>%1 はこのウィンドウですでに取り込んでいます</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="566"/>
        <source>Meter added: %1</source>
        <translation>メーターを追加しました: %1</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="596"/>
        <source>Meter removed: %1</source>
        <translation>メーターを削除しました: %1</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="620"/>
        <source>%1 — Lodrix Studio</source>
        <translation>%1 — Lodrix Studio</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="674"/>
        <source>Relative off: the function changed</source>
        <translation>相対値を解除しました: 機能が変わりました</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="677"/>
        <source>Δ %1 from %2</source>
        <translation>Δ %1 (基準 %2)</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="802"/>
        <location filename="../studio_window.cpp" line="1074"/>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="890"/>
        <source>Recording to %1</source>
        <translation>%1 に記録しています</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="891"/>
        <source>Recording to %1, link journal %2</source>
        <translation>%1 に記録しています(リンクジャーナル %2)</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="908"/>
        <source>Recording saved: 1 row in %1</source>
        <translation>記録を保存しました: %1 に 1 行</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="909"/>
        <source>Recording saved: %1 rows in %2</source>
        <translation>記録を保存しました: %2 に %1 行</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="975"/>
        <source>Cannot save the plot to %1: %2</source>
        <translation>グラフを %1 に保存できません: %2</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="978"/>
        <source>Plot saved: %1 (%2 × %3 px)</source>
        <translation>グラフを保存しました: %1 (%2 × %3 px)</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="1013"/>
        <source>Relative off</source>
        <translation>相対値を解除しました</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="1021"/>
        <source>No reading with a value to be relative to</source>
        <translation>基準にできる値のある測定値がありません</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="1026"/>
        <source>Relative to %1</source>
        <translation>%1 を基準にした相対値</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="787"/>
        <source>Recording stopped: writing the CSV file failed: %1</source>
        <translation>記録を停止しました: CSV ファイルに書き込めません: %1</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="734"/>
        <source>%1; trying again every %2 s</source>
        <translation>%1 %2 秒ごとに再接続を試みます。</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="745"/>
        <source>Link back after %1 s</source>
        <translation>%1 秒後に接続が戻りました</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="751"/>
        <source>The meter on %1 has not answered for %2 s. Check that it is switched on, that its PC link (RS-232 output) is enabled, that the cable is plugged in at both ends, and that this is its port (Connection…).</source>
        <translation>%1 のメーターが %2 秒間応答しません。電源が入っているか、PC リンク(RS-232 出力)が有効か、ケーブルが両端で接続されているか、このポートで正しいか(接続…)を確認してください。</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="770"/>
        <source>The meter answers again</source>
        <translation>メーターが再び応答しています</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="788"/>
        <source>Recording stopped: writing the journal failed: %1</source>
        <translation>記録を停止しました: 通信ログに書き込めません: %1</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="398"/>
        <location filename="../studio_window.cpp" line="796"/>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="801"/>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="806"/>
        <source>Reconnecting every %1 s</source>
        <translation>%1 秒ごとに再接続中</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="808"/>
        <source>Capturing</source>
        <translation>取込中</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="810"/>
        <source>Stopped</source>
        <translation>停止中</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="831"/>
        <source>replies %1 · time-outs %2 · dropped frames %3 · discarded bytes %4</source>
        <translation>応答 %1 · タイムアウト %2 · 破棄フレーム %3 · 破棄バイト %4</translation>
    </message>
    <message numerus="yes">
        <location filename="../studio_window.cpp" line="846"/>
        <source>Recording %1 · %n row(s) · %2</source>
        <translation>
            <numerusform>記録中 %1 · %n 行 · %2</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="876"/>
        <source>Cannot record: the CSV file and the link journal would be one file, %1</source>
        <translation>記録できません: CSV ファイルと通信ログが同じファイル %1 になります</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="525"/>
        <location filename="../studio_window.cpp" line="879"/>
        <source>Cannot record: %1</source>
        <translation>記録できません: %1</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="197"/>
        <source>Statistics</source>
        <translation>統計</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="200"/>
        <location filename="../studio_window.cpp" line="263"/>
        <source>Events</source>
        <translation>出来事の一覧</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="203"/>
        <source>Large digits, full screen</source>
        <translation>大きな数字で全画面表示</translation>
    </message>
    <message>
        <location filename="../studio_window.cpp" line="478"/>
        <source>Stop recording</source>
        <translation>記録を停止</translation>
    </message>
</context>
</TS>
